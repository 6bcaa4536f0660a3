! Prints the expected listing blocks and stored text lines of the driver's listing tests for their
! fixture models, as the gfortran runtime writes the layouts. Run once, output committed as
! listing_fixture.txt:
!   gfortran -std=legacy listing_fixture.f90 -o /tmp/lf && /tmp/lf > listing_fixture.txt
!
! "@name" starts a block, "|text|" is one line written, "$" ends the block. Fixture A has 2
! constant, 2 buildup, 1 other, 7 active and 3 steady-state species, 6 reactions and 4 named
! coefficients; fixture B has 3 active and 1 steady-state species and nothing else.
module blocks
  implicit none
  integer, parameter :: tab = 6, scr = 11
contains
  subroutine begin(name)
    character(*), intent(in) :: name
    write(tab, '(2a)') '@', name
    open(scr, status='scratch', form='formatted')
  end subroutine

  subroutine done()
    character(800) :: buf
    integer :: n, ios
    rewind(scr)
    do
      read(scr, '(a)', advance='no', size=n, iostat=ios) buf
      if (ios == -1) exit
      if (ios > 0) stop 'scratch read failed'
      write(tab, '(3a)') '|', buf(1:n), '|'
    end do
    close(scr)
    write(tab, '(a)') '$'
  end subroutine
end module

program listing_fixture
  use blocks
  implicit none
  character(16) :: spname(15)
  character(8) :: coefnm(4)
  character(4) :: rxlbl(6)
  character(16) :: chname(20)
  character(80) :: title
  real :: x(15), ydot(9), rxrate(6), coef(4), rintout(6), vals(20)
  real :: t, tsolv, steps, cosz
  integer(2) :: nst, nje, i, k
  character(*), parameter :: conc = '('' .'',I3,''C'',1P,E10.3,4(I5,''C'',E10.3),/,(5(I5,''C'',E10.3)))'
  character(*), parameter :: deriv = '(5(5X,''D'',1P,E10.3))'
  character(*), parameter :: rate = '('' .'',I3,''R'',1P,E10.3,4(I5,''R'',E10.3),/,(5(I5,''R'',E10.3)))'
  character(*), parameter :: names = '('' .'',I3,'') '',A9,4(I5,'') '',A9),/,(5(I5,'') '',A9)))'
  character(*), parameter :: labels = &
    '('' .'',I3,'') R('',A4,'')  '',4(I5,'') R('',A4,'')  ''),/,(5(I5,'') R('',A4,'')  '')))'

  spname = (/ 'M               ', 'O2              ', 'HNO3            ', 'PAN-BUILDUP-LONG', &
              'OTHER           ', 'NO              ', 'NO2             ', 'O3              ', &
              'HCHO            ', 'ALD2            ', 'OLEFIN,C        ', 'IS"OP           ', &
              'O3P             ', 'OH              ', 'HO2             ' /)
  x = (/ 2.46E+19, 5.1E+18, 1.25E-3, 3.0E-4, 7.5, 0.1, 0.02, 0.045, 1.2E-4, 3.3E-5, 7.7E-3, 0.0, &
         1.0E-12, 2.5E-7, 9.9E-9 /)
  ydot = (/ -1.5E-3, 2.0E-4, 3.25E-5, -4.0E-6, 5.5E-7, -6.0E-8, 0.0, 1.1E-5, 2.2E-6 /)
  rxrate = (/ 1.5E-3, 2.5E-4, 3.5E-5, 4.5E-6, 5.5E-7, 6.5E-8 /)
  rintout = (/ 0.125, 2.5E-2, 3.75E-3, 0.0, 5.0E-5, 6.0E-6 /)
  rxlbl = (/ '1   ', '2A  ', '3   ', 'P4  ', '5   ', '66X9' /)
  coefnm = (/ 'DILUTE  ', 'TEMP    ', 'LIGHT   ', 'H2O     ' /)
  coef = (/ 1.0E-4, 298.0, 0.5, 2.0E4 /)
  t = 10.0
  tsolv = 12.5
  nst = 37
  nje = 5
  steps = alog10(float(nst + 1))
  cosz = 0.75
  title = 'TEST RUN, "QUOTED"'
  title(65:80) = '01/02/03 (04:05)'

  call begin('A legend')
  write(scr, '(/,I3,'' CONSTANT SPECIES:'',/,(3(I5,A8,1P,E10.3)))') int(2, 2), (i, spname(i), x(i), i = 1, 2)
  write(scr, '()')
  write(scr, names) (i, spname(i), i = 6, 12)
  write(scr, names) (i, spname(i), i = 3, 5)
  write(scr, names) (i, spname(i), i = 13, 15)
  call done()

  call begin('A reaction legend')
  write(scr, labels) (i, rxlbl(i), i = 1, 6)
  call done()

  call begin('A time')
  write(scr, '(/,'' T ='',1P,G11.4,4X,''SOLVER T ='',G11.4,I10,'' STEPS, AND'',I5,'' INVERSIONS'',/,'' '')') &
    t, tsolv, nst, nje
  call done()

  call begin('A active')
  write(scr, conc) (i, x(i), i = 6, 12)
  call done()

  call begin('A active derivatives')
  write(scr, deriv) (ydot(i), i = 1, 7)
  call done()

  call begin('A buildup')
  write(scr, conc) (i, x(i), i = 3, 5)
  call done()

  call begin('A buildup derivatives')
  write(scr, deriv) (ydot(i), i = 8, 9)
  call done()

  call begin('A steady state')
  write(scr, conc) (i, x(i), i = 13, 15)
  call done()

  call begin('A coefficients')
  write(scr, '(/,(3(4X,A8,1P,G12.4)))') (coefnm(i), coef(i), i = 1, 4)
  write(scr, '()')
  call done()

  call begin('A rates')
  write(scr, rate) (i, rxrate(i), i = 1, 6)
  call done()

  ! The calc text file of fixture A as calc 43: species 3 to 14, integrated rates, steps, cos Z.
  do i = 3, 14
    chname(i - 2) = spname(i)
  end do
  do i = 1, 6
    chname(12 + i) = 'IR#' // rxlbl(i)
  end do
  chname(19) = 'STEPS'
  chname(20) = 'COSZ'
  call begin('A calc text header')
  write(scr, '(''CALCNO:  '',I4)') int(43, 2)
  write(scr, '(''DATE  :  '',A16)') title(65:80)
  write(scr, '(''MODEL :  '',A8)') 'KIVO77          '
  write(scr, '(''LABEL :  '',A64)') title
  write(scr, '(''SAVED SPECIES:'',I4)') int(20, 2)
  write(scr, '((6(1X,A12)))') (chname(i), i = 1, 20)
  call done()

  do i = 3, 14
    vals(i - 2) = x(i)
  end do
  do i = 1, 6
    vals(12 + i) = rintout(i)
  end do
  vals(19) = steps
  vals(20) = cosz
  call begin('A calc text record')
  write(scr, '(/,''T='',F10.1,/,(1P,6E13.4))') t, (vals(k), k = 1, 20)
  call done()

  ! The CSV line of fixture A: active, buildup, the first 2 steady-state species, integrated rates.
  call begin('A csv record')
  write(scr, '(F7.1,540('','',1P,E10.3))') t, (x(i), i = 6, 12), (x(i), i = 3, 4), (x(i), i = 13, 14), &
    (rintout(i), i = 1, 6)
  call done()

  ! Fixture B: species 1 to 3 active, 4 steady-state; no constant, buildup or other species.
  spname(1) = 'A'
  spname(2) = 'B'
  spname(3) = 'C'
  spname(4) = 'D'
  x(1:4) = (/ 1.0, 2.0, 3.0, 4.0 /)
  call begin('B legend')
  write(scr, '()')
  write(scr, names) (i, spname(i), i = 1, 3)
  write(scr, names) (i, spname(i), i = 4, 4)
  call done()

  call begin('B tables')
  write(scr, '(/,'' T ='',1P,G11.4,4X,''SOLVER T ='',G11.4,I10,'' STEPS, AND'',I5,'' INVERSIONS'',/,'' '')') &
    0.0, 0.0, int(0, 2), int(0, 2)
  write(scr, conc) (i, x(i), i = 1, 3)
  write(scr, conc) (i, x(i), i = 4, 4)
  call done()
end program
