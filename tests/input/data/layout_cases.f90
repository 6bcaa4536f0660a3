! Prints the expected texts of the layout engine's table tests, as the gfortran runtime writes
! and reads them. Run once, output committed as layout_cases.txt:
!   gfortran -std=legacy layout_cases.f90 -o /tmp/lc && /tmp/lc > layout_cases.txt
!
! Table lines: "@layout" starts a case ("@*FREE" a free-format line); "=type value" is one item
! (I2, I4, L, A[text], R4 and R8 as the hex of their bits); "|text|" is a line written;
! "<text|" is a line to read, "!OK", "!ERROR" or "!END" the read's outcome (values given only
! after "!OK"); "$" ends the case.
module cases
  implicit none
  integer, parameter :: tab = 6, scr = 11
contains
  subroutine begin(f)
    character(*), intent(in) :: f
    write(tab, '(2a)') '@', f
    open(scr, status='scratch', form='formatted')
  end subroutine

  subroutine done()
    character(400) :: buf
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

  subroutine vi2(n)
    integer(2), intent(in) :: n
    write(tab, '(a,i0)') '=I2 ', n
  end subroutine
  subroutine vi4(n)
    integer, intent(in) :: n
    write(tab, '(a,i0)') '=I4 ', n
  end subroutine
  subroutine vr4(x)
    real, intent(in) :: x
    write(tab, '(a,z8.8)') '=R4 ', x
  end subroutine
  subroutine vr8(x)
    double precision, intent(in) :: x
    write(tab, '(a,z16.16)') '=R8 ', x
  end subroutine
  subroutine vl(b)
    logical, intent(in) :: b
    write(tab, '(a,l1)') '=L ', b
  end subroutine
  subroutine va(s)
    character(*), intent(in) :: s
    write(tab, '(3a)') '=A[', s, ']'
  end subroutine

  ! One-item cases.
  subroutine ci(f, n)
    character(*), intent(in) :: f
    integer, intent(in) :: n
    call begin(f); call vi4(n); write(scr, f) n; call done()
  end subroutine
  subroutine cr(f, x)
    character(*), intent(in) :: f
    real, intent(in) :: x
    call begin(f); call vr4(x); write(scr, f) x; call done()
  end subroutine
  ! G editing of a REAL: gfortran picks the form by comparing in single precision, which
  ! misjudges values next to a threshold (9.995 gives 10.0); the double holds the same exact value.
  subroutine cg(f, x)
    character(*), intent(in) :: f
    real, intent(in) :: x
    call begin(f); call vr4(x); write(scr, f) dble(x); call done()
  end subroutine
  subroutine cd(f, x)
    character(*), intent(in) :: f
    double precision, intent(in) :: x
    call begin(f); call vr8(x); write(scr, f) x; call done()
  end subroutine

  ! A case of n texts: the prefix followed by 1, 2, ... n.
  subroutine ctexts(f, prefix, n)
    character(*), intent(in) :: f, prefix
    integer, intent(in) :: n
    integer :: k
    call begin(f)
    do k = 1, n
      call va(prefix // char(ichar('0') + k))
    end do
    write(scr, f) (prefix // char(ichar('0') + k), k = 1, n)
    call done()
  end subroutine

  ! Reading: the lines go to a file, the variables come back as the table's items.
  subroutine rbegin(f, l1, l2, l3)
    character(*), intent(in) :: f, l1
    character(*), intent(in), optional :: l2, l3
    call begin(f)
    write(tab, '(3a)') '<', l1, '|'
    write(scr, '(a)') l1
    if (present(l2)) then
      write(tab, '(3a)') '<', l2, '|'
      write(scr, '(a)') l2
    end if
    if (present(l3)) then
      write(tab, '(3a)') '<', l3, '|'
      write(scr, '(a)') l3
    end if
    rewind(scr)
  end subroutine
  subroutine rstat(ios)
    integer, intent(in) :: ios
    if (ios == 0) write(tab, '(a)') '!OK'
    if (ios > 0) write(tab, '(a)') '!ERROR'
    if (ios < 0) write(tab, '(a)') '!END'
  end subroutine
  subroutine rend()
    close(scr)
    write(tab, '(a)') '$'
  end subroutine
  ! Reads one real (and the same field into a double) with the layout.
  subroutine rr(f, line)
    character(*), intent(in) :: f, line
    real :: x
    double precision :: d
    integer :: ios
    call rbegin(f, line)
    read(scr, f, iostat=ios) x
    write(tab, '(a)') '=R4'
    call rstat(ios)
    if (ios == 0) call vr4(x)
    call rend()
    call rbegin(f, line)
    read(scr, f, iostat=ios) d
    write(tab, '(a)') '=R8'
    call rstat(ios)
    if (ios == 0) call vr8(d)
    call rend()
  end subroutine
  subroutine ri(f, line)
    character(*), intent(in) :: f, line
    integer :: n
    integer :: ios
    call rbegin(f, line)
    read(scr, f, iostat=ios) n
    write(tab, '(a)') '=I4'
    call rstat(ios)
    if (ios == 0) call vi4(n)
    call rend()
  end subroutine
  subroutine ri2(f, line)
    character(*), intent(in) :: f, line
    integer(2) :: n
    integer :: ios
    call rbegin(f, line)
    read(scr, f, iostat=ios) n
    write(tab, '(a)') '=I2'
    call rstat(ios)
    if (ios == 0) call vi2(n)
    call rend()
  end subroutine
  subroutine rl(f, line)
    character(*), intent(in) :: f, line
    logical :: b
    integer :: ios
    call rbegin(f, line)
    read(scr, f, iostat=ios) b
    write(tab, '(a)') '=L'
    call rstat(ios)
    if (ios == 0) call vl(b)
    call rend()
  end subroutine
end module

program layout_cases
  use cases
  implicit none
  integer :: k, ios, n1, n2, n3
  integer(2) :: h(12)
  real :: gv(31), x1, x2, x3, pairs(12)
  integer :: ip(12)
  double precision :: dv(4)
  character(25) :: dtext
  character(4) :: c4a, c4b
  character(3) :: c3
  character(2) :: c2
  logical :: b1, b2
  character(*), parameter :: conc = "(' .',I3,'C',1P,E10.3,4(I5,'C',E10.3),/,(5(I5,'C',E10.3)))"

  ! ---- I ----
  call ci('(I5)', 12)
  call ci('(I5)', -12)
  call ci('(I5)', 0)
  call ci('(I5)', 99999)
  call ci('(I5)', 123456)
  call ci('(I5)', -9999)
  call ci('(I5)', -10000)
  call ci('(I1)', 0)
  call ci('(I5.3)', 7)
  call ci('(I5.3)', -7)
  call ci('(I5.0)', 0)
  call ci('(I12)', -2147483647 - 1)
  h(1) = -32768
  call begin('(I7,I3)'); call vi2(h(1)); call vi2(int(5, 2)); write(scr, '(I7,I3)') h(1), int(5, 2); call done()

  ! ---- F ----
  call cr('(F7.2)', 3.14159)
  call cr('(F7.2)', -3.14159)
  call cr('(F7.2)', 0.005)
  call cr('(F7.2)', 0.125)
  call cr('(F7.2)', 0.375)
  call cr('(F7.2)', 1234.5678)
  call cr('(F7.2)', 12345.678)
  call cr('(F7.2)', 0.0)
  call cr('(F7.2)', -0.0)
  call cr('(F7.2)', -0.001)
  call cr('(F3.2)', 0.5)
  call cr('(F4.2)', 0.5)
  call cr('(F4.2)', -0.5)
  call cr('(F5.0)', 2.5)
  call cr('(F5.0)', 3.5)
  call cr('(F5.0)', 0.0)
  call cr('(F1.0)', 0.4)
  call cr('(F2.0)', 0.4)
  call cr('(F5.1)', -0.04)
  call cr('(F2.1)', -0.04)
  call cr('(F10.1)', 1.0e10)
  call cr('(F15.1)', 1.0e10)
  call cr('(F30.20)', 0.1)
  call cr('(F8.1)', 1.0e-30)
  call cd('(F25.20)', 0.1d0)
  call cd('(F12.3)', 2.0005d0)
  call cr('(1P,F8.3)', 1.5)
  call cr('(-1P,F8.1)', 25.4)
  call cr('(-1P,F8.0)', 25.4)
  call cr('(-2P,F8.0)', 250.0)
  call cr('(-2P,F8.0)', 150.0)
  call cr('(-3P,F8.0)', 1499.0)

  ! ---- E ----
  call cr('(E12.3)', 1234.5)
  call cr('(E12.3)', -1234.5)
  call cr('(E12.3)', 0.0)
  call cr('(E12.3)', -0.0)
  call cr('(E12.3)', 1.0e-40)
  call cr('(E12.3)', 3.4028235e38)
  call cr('(E12.3)', 1.0625)
  call cr('(E12.3)', 9.9996)
  call cr('(E9.3)', 0.5)
  call cr('(E8.3)', 0.5)
  call cr('(E8.3)', -0.5)
  call cr('(E7.3)', 0.5)
  call cr('(1P,E12.3)', 1234.5)
  call cr('(1PE12.3)', 0.00123456)
  call cr('(1P,E10.3)', -9.9996)
  call cr('(2P,E12.3)', 1.5e6)
  call cr('(-1P,E12.3)', 1.5e6)
  call cr('(2P,E12.3)', 0.0)
  call cr('(1P,E12.3)', 0.0)
  call cr('(3P,E12.3)', 0.00123456)
  call cr('(1P,E10.0)', 2.5)
  call cd('(E12.3)', 1.0d100)
  call cd('(1P,E12.3)', 1.0d-100)
  call cd('(1P,E12.3E3)', 1.0d-100)
  call cd('(E12.3)', 1.0d-99)
  call cr('(E12.3E3)', 1.5)
  call cr('(E10.3E1)', 1.5e10)
  call cr('(E10.3E1)', 1.5e8)
  call cd('(1P,E23.15)', 1.0d0 / 3.0d0)

  ! ---- G: around every threshold of 3 digits, with and without 1P ----
  gv = [0.0, -0.0, 0.0999, 0.09995, 0.1, 0.99949, 0.9995, 0.99951, 1.0, 9.99, 9.9949, 9.995, &
        9.9951, 10.0, 99.949, 99.95, 99.951, 100.0, 999.49, 999.5, 999.51, 1000.0, 1.0e-5, &
        -1.0e-5, 1.0e5, 123.456, -0.5, -999.6, 0.1234567, 3.4028235e38, 1.0e-40]
  do k = 1, size(gv)
    call cg('(G10.3)', gv(k))
    call cg('(1P,G10.3)', gv(k))
  end do
  call cg('(G15.6)', 1.0)
  call cg('(G15.6)', 123456.7)
  call cg('(G15.6)', 1234567.0)
  call cg('(G15.6)', 999999.5)
  call cg('(G15.6)', 0.1)
  call cg('(G15.6)', 0.01)
  call cg('(G15.6)', -3.14159)
  call cg('(G15.6)', 0.0)
  call cg('(G12.3E3)', 1.5)
  call cg('(G12.3E3)', 1.5e10)
  call cg('(G12.1)', 0.0)
  call cg('(G12.1)', 0.96)
  call cg('(3P,G12.3)', 1.0e-5)
  call cg('(G8.3)', 5.0)
  call cg('(G6.3)', 5.0)
  call cg('(G9.3)', -1.0e-5)
  call cd('(G25.15)', 1.0d0 / 3.0d0)
  call cd('(1P,G25.15)', 1.0d20 / 3.0d0)

  ! ---- reals rounded exactly: ties to even at the last digit, carries to the next power of ten,
  ! values whose digits need a division or lie beyond what exact integer arithmetic covers ----
  call cr('(F3.0)', 0.5)
  call cr('(F3.0)', 1.5)
  call cr('(F3.0)', 2.5)
  call cr('(F5.2)', 0.125)
  call cr('(F5.2)', 0.375)
  call cr('(E10.3)', 1.0625)
  call cr('(1P,E10.3)', 1.0625)
  call cr('(1P,E10.3)', 1.0635)
  call cr('(E10.3)', 9.9996)
  call cr('(1P,E10.3)', 9.99949)
  call cr('(F7.2)', 99.999)
  call cr('(F11.4)', 359.99995)
  call cg('(G11.3)', 9.9996)
  call cg('(G11.3)', 0.099996)
  call cg('(1P,G11.3)', 123456.0)
  call cr('(1P,E10.3)', 3.0e10)
  call cr('(1P,E13.4)', 3.0e38)
  call cr('(1P,E13.4)', 1.0e-30)
  call cr('(E12.4)', 1.0e-40)
  call cr('(F20.6)', 1234567.0)
  call cr('(F14.1)', 3.0e10)

  ! ---- A, L, X, T, texts ----
  call begin('(A)'); call va('abc'); write(scr, '(A)') 'abc'; call done()
  call begin('(A5,A2,A3)'); call va('abc'); call va('abc'); call va('abc')
  write(scr, '(A5,A2,A3)') 'abc', 'abc', 'abc'; call done()
  call begin('(A1,A)'); call va(char(12)); call va('MODEL TITLE')
  write(scr, '(A1,A)') char(12), 'MODEL TITLE'; call done()
  call begin("(/,/,' RUN',I3,' LABEL = ''',A8,'''')"); call vi4(7); call va('NOX-1')
  write(scr, "(/,/,' RUN',I3,' LABEL = ''',A8,'''')") 7, 'NOX-1'; call done()
  call begin('(L2,L1,L5)'); call vl(.true.); call vl(.false.); call vl(.true.)
  write(scr, '(L2,L1,L5)') .true., .false., .true.; call done()
  call begin('(I3,4X,I3)'); call vi4(1); call vi4(2); write(scr, '(I3,4X,I3)') 1, 2; call done()
  call begin('(A,T12,A)'); call va('abcdef'); call va('X'); write(scr, '(A,T12,A)') 'abcdef', 'X'; call done()
  call begin('(A,T2,A)'); call va('abcdef'); call va('X'); write(scr, '(A,T2,A)') 'abcdef', 'X'; call done()
  call begin("(' ',130('*'),/,/,1X,29X,'V E L')"); write(scr, "(' ',130('*'),/,/,1X,29X,'V E L')"); call done()
  call begin("(/,' CALC NO.',I5,' STORED.')"); call vi4(12); write(scr, "(/,' CALC NO.',I5,' STORED.')") 12; call done()
  call begin("(/,/,' LOG COMMENTS ')"); write(scr, "(/,/,' LOG COMMENTS ')"); call done()
  call begin('(/)'); write(scr, '(/)'); call done()
  call begin("('a',/)"); write(scr, "('a',/)"); call done()
  call begin('(I3//I3)'); call vi4(1); call vi4(2); write(scr, '(I3//I3)') 1, 2; call done()

  ! ---- nX where nothing follows it on the line: the position moves, no blank is written ----
  call begin('(I3,4X)'); call vi4(5); write(scr, '(I3,4X)') 5; call done()
  call begin('(A,10X,:,A)'); call va('abcdef'); write(scr, '(A,10X,:,A)') 'abcdef'; call done()
  call begin('(A,T4,4X)'); call va('abcdef'); write(scr, '(A,T4,4X)') 'abcdef'; call done()
  call begin('(A,T2,2X)'); call va('abcdef'); write(scr, '(A,T2,2X)') 'abcdef'; call done()
  call begin("(A,4X,' ')"); call va('ab'); write(scr, "(A,4X,' ')") 'ab'; call done()
  do n1 = 2, 5
    call begin('(3(I3,2X))')
    do k = 1, n1
      call vi4(k)
    end do
    write(scr, '(3(I3,2X))') (k, k = 1, n1)
    call done()
  end do
  do n1 = 2, 4
    call begin('(/,(3(4X,A8,1P,G12.4)))')
    do k = 1, n1
      call va('COEF' // char(ichar('0') + k)); call vr4(1.5e-4 * k)
    end do
    write(scr, '(/,(3(4X,A8,1P,G12.4)))') ('COEF' // char(ichar('0') + k), 1.5e-4 * k, k = 1, n1)
    call done()
  end do
  do n1 = 5, 7
    call ctexts('((6(1X,A12)))', 'NAME', n1)
  end do
  call ctexts("(/,' ALPHA:',9X,3(A4,2X),:,/,(16X,(A4,2X)))", 'P', 4)

  ! ---- ':' and the end of the items ----
  call begin("(I3,:,' x')"); call vi4(1); write(scr, "(I3,:,' x')") 1; call done()
  call begin("(I3,' x')"); call vi4(1); write(scr, "(I3,' x')") 1; call done()
  call begin("('A',I3,' B',I3,' C')"); call vi4(1); write(scr, "('A',I3,' B',I3,' C')") 1; call done()
  call begin("(' ',A4,')',1P,E12.3,2X,'LTEMP:',5(I5,0P,F7.1),:,/,' ',25X,5(I5,F7.1))")
  call va('R12'); call vr4(1.5e-3)
  do k = 1, 3
    call vi4(k); call vr4(290.0 + 5.0 * k)
  end do
  write(scr, "(' ',A4,')',1P,E12.3,2X,'LTEMP:',5(I5,0P,F7.1),:,/,' ',25X,5(I5,F7.1))") &
      'R12', 1.5e-3, (k, 290.0 + 5.0 * k, k = 1, 3)
  call done()
  call begin("(' ',A4,')',1P,E12.3,2X,'LTEMP:',5(I5,0P,F7.1),:,/,' ',25X,5(I5,F7.1))")
  call va('R12'); call vr4(1.5e-3)
  do k = 1, 7
    call vi4(k); call vr4(290.0 + 5.0 * k)
  end do
  write(scr, "(' ',A4,')',1P,E12.3,2X,'LTEMP:',5(I5,0P,F7.1),:,/,' ',25X,5(I5,F7.1))") &
      'R12', 1.5e-3, (k, 290.0 + 5.0 * k, k = 1, 7)
  call done()

  ! ---- repeat counts, nested groups, scale factor ----
  call begin('(3I4)'); call vi4(1); call vi4(-2); call vi4(3); write(scr, '(3I4)') 1, -2, 3; call done()
  call begin('(2(I2,2(A1,I2)))')
  do k = 1, 6
    call vi4(k); if (mod(k, 3) /= 0) call va('-')
  end do
  write(scr, '(2(I2,2(A1,I2)))') 1, '-', 2, '-', 3, 4, '-', 5, '-', 6
  call done()
  call begin('(1P,E10.3,F8.3)'); call vr4(1.5); call vr4(1.5); write(scr, '(1P,E10.3,F8.3)') 1.5, 1.5; call done()
  call begin("('MAX ',A16,1P,E16.7,0P,F10.2)"); call va('O3'); call vr4(0.1234567); call vr4(360.0)
  write(scr, "('MAX ',A16,1P,E16.7,0P,F10.2)") 'O3', 0.1234567, 360.0; call done()
  call begin("(' ',17X,5(0P,F10.2,1P,G12.3))")
  do k = 1, 3
    call vr4(10.0 * k); call vr4(1.0e-4 * k)
  end do
  write(scr, "(' ',17X,5(0P,F10.2,1P,G12.3))") (10.0 * k, 1.0e-4 * k, k = 1, 3)
  call done()

  ! ---- reversion ----
  call begin(conc)
  do k = 1, 12
    ip(k) = 3 * k; pairs(k) = 1.0e-3 * k * k
    call vi4(ip(k)); call vr4(pairs(k))
  end do
  write(scr, conc) (ip(k), pairs(k), k = 1, 12)
  call done()
  call begin('(I2,I3)')
  do k = 1, 5
    call vi4(k)
  end do
  write(scr, '(I2,I3)') (k, k = 1, 5); call done()
  call begin('(A,2(I3))'); call va('x')
  do k = 1, 5
    call vi4(k)
  end do
  write(scr, '(A,2(I3))') 'x', (k, k = 1, 5); call done()
  call begin('(I3,(I4,I5),I2)')
  do k = 1, 7
    call vi4(k)
  end do
  write(scr, '(I3,(I4,I5),I2)') (k, k = 1, 7); call done()
  call begin('(E10.3,1P,(E10.3))')
  do k = 1, 3
    call vr4(1.234 * k)
  end do
  write(scr, '(E10.3,1P,(E10.3))') (1.234 * k, k = 1, 3); call done()
  call begin("(/,A,1X,A,/,(1P,2E12.4))"); call va('SET'); call va('ONE')
  do k = 1, 5
    call vr4(0.5 * k)
  end do
  write(scr, "(/,A,1X,A,/,(1P,2E12.4))") 'SET', 'ONE', (0.5 * k, k = 1, 5); call done()
  call begin("(/,/,3X,'Set  Label',T42,'Set  Label',/,(1X,I5,') ',A,T42,I3,') ',A))")
  do k = 1, 5
    call vi4(k); call va('LABEL ' // char(ichar('A') + k - 1))
  end do
  write(scr, "(/,/,3X,'Set  Label',T42,'Set  Label',/,(1X,I5,') ',A,T42,I3,') ',A))") &
      (k, 'LABEL ' // char(ichar('A') + k - 1), k = 1, 5)
  call done()
  call begin("(' PARMS:',1P,5G12.4,:,/,(7X,5G12.4))")
  do k = 1, 7
    call vr4(1.5 ** k)
  end do
  write(scr, "(' PARMS:',1P,5G12.4,:,/,(7X,5G12.4))") (dble(1.5 ** k), k = 1, 7); call done()
  call ctexts("(/,' ALPHA:',9X,3(2X,A4),:,/,(16X,(2X,A4)))", 'P', 5)

  ! ---- free format: the field layouts it stands for ----
  do k = 1, 12
    h(k) = int(k * 1000 - 6000, 2)
  end do
  call begin('*FREE')
  do k = 1, 12
    call vi2(h(k))
  end do
  write(scr, '(11I7,/,I7)') h; call done()
  call begin('*FREE'); call vi4(-2147483647); call vr4(3.14159); call vl(.true.); call va(' DONE'); call vi2(int(5, 2))
  write(scr, '(I12,G15.6,L2,A,I7)') -2147483647, dble(3.14159), .true., ' DONE', int(5, 2); call done()
  gv(1:6) = [0.0, 1.0e-5, 123456.7, -1.5e20, 1.0, 0.1]
  call begin('*FREE')
  do k = 1, 6
    call vr4(gv(k))
  end do
  write(scr, '(5G15.6,/,G15.6)') (dble(gv(k)), k = 1, 6); call done()
  ! Doubles: the F form of G25.15E3, or 1P,E25.14E3 with D for its exponent letter.
  dv = [1.0d0 / 3.0d0, 1.0d300, -1.0d-300, 0.0d0]
  call begin('*FREE')
  do k = 1, 4
    call vr8(dv(k))
  end do
  write(scr, '(G25.15E3)', advance='no') dv(1)
  do k = 2, 3
    write(dtext, '(1P,E25.14E3)') dv(k)
    dtext(index(dtext, 'E'):index(dtext, 'E')) = 'D'
    write(scr, '(A)', advance='no') dtext
  end do
  write(scr, '()')
  write(scr, '(G25.15E3)') dv(4)
  call done()
  call begin('*FREE'); call va(repeat('x', 30)); call va(repeat('y', 90)); call vi2(int(7, 2))
  write(scr, '(A,/,A,/,I7)') repeat('x', 30), repeat('y', 90), int(7, 2); call done()
  call begin('*FREE'); call va(repeat('z', 73)); call vi2(int(-1, 2)); call vi2(int(2, 2))
  write(scr, '(A,I7,/,I7)') repeat('z', 73), int(-1, 2), int(2, 2); call done()

  ! ---- reading ----
  call ri('(I5)', ' 1 2')
  call ri('(I5)', '')
  call ri('(I5)', '-')
  call ri('(I5)', '+7')
  call ri('(I5)', '1.5')
  call ri('(I16)', '   -2147483648')
  call ri('(I16)', '    2147483648')
  call ri2('(I6)', ' 32767')
  call ri2('(I6)', ' 32768')
  call ri2('(I6)', '-32768')
  call ri2('(I6)', '-32769')
  call ri('(2X,I1)', 'ab7')
  call rr('(F16.0)', '1.5E2')
  call rr('(F16.0)', '1.5D2')
  call rr('(F16.0)', '1.5e2')
  call rr('(F16.0)', '1.5d2')
  call rr('(F16.0)', '1.5+2')
  call rr('(F16.0)', '150')
  call rr('(F16.0)', '1.5 E 2')
  call rr('(F16.0)', '15000-2')
  call rr('(F16.0)', '-.5')
  call rr('(F16.0)', '5.')
  call rr('(F10.3)', '12345')
  call rr('(F10.3)', '-12345')
  call rr('(F10.3)', '1234E2')
  call rr('(F10.3)', '12.5')
  call rr('(F10.3)', '')
  call rr('(F10.0)', '1.5E')
  call rr('(F10.0)', '1.5E+')
  call rr('(F10.0)', '1.5.2')
  call rr('(F10.0)', '1.5X')
  call rr('(F10.0)', '0x10')
  call rr('(G16.0)', '0.1')
  call rr('(G16.0)', '3.4028235E38')
  call rr('(G16.0)', '1.17549435E-38')
  call rr('(G16.0)', '1E-45')
  call rr('(F40.0)', '123456789012345678901234567890')
  call rr('(F30.0)', '0.100000000000000000000000001')
  call rr('(E10.2)', '314')
  call rr('(1P,F10.0)', '15')
  call rr('(1P,F10.0)', '15E1')
  call rr('(-2P,F10.0)', '1.5')
  call rl('(L7)', '  .T')
  call rl('(L7)', ' .false')
  call rl('(L2)', ' F')
  call rl('(L1)', 't')
  call rl('(L7)', ' ')
  call rl('(L7)', 'x')

  ! Several fields, commas, texts, records.
  call rbegin('(I5,I5)', '1,2')
  read(scr, '(I5,I5)', iostat=ios) n1, n2
  write(tab, '(a)') '=I4'; write(tab, '(a)') '=I4'; call rstat(ios); call vi4(n1); call vi4(n2); call rend()
  call rbegin('(3I3)', '1,23456789')
  read(scr, '(3I3)', iostat=ios) n1, n2, n3
  write(tab, '(a)') '=I4'; write(tab, '(a)') '=I4'; write(tab, '(a)') '=I4'
  call rstat(ios); call vi4(n1); call vi4(n2); call vi4(n3); call rend()
  call rbegin('(3F10.0)', '1.5,2.5,3.25')
  read(scr, '(3F10.0)', iostat=ios) x1, x2, x3
  write(tab, '(a)') '=R4'; write(tab, '(a)') '=R4'; write(tab, '(a)') '=R4'
  call rstat(ios); call vr4(x1); call vr4(x2); call vr4(x3); call rend()
  call rbegin('(T11,2F10.0)', 'ignored   1.5       2.5')
  read(scr, '(T11,2F10.0)', iostat=ios) x1, x2
  write(tab, '(a)') '=R4'; write(tab, '(a)') '=R4'
  call rstat(ios); call vr4(x1); call vr4(x2); call rend()
  call rbegin('(2G16.0)', '')
  read(scr, '(2G16.0)', iostat=ios) x1, x2
  write(tab, '(a)') '=R4'; write(tab, '(a)') '=R4'
  call rstat(ios); call vr4(x1); call vr4(x2); call rend()
  call rbegin('(A3,A2)', 'ab,cd')
  read(scr, '(A3,A2)', iostat=ios) c3, c2
  write(tab, '(a)') '=A3'; write(tab, '(a)') '=A2'
  call rstat(ios); call va(c3); call va(c2); call rend()
  call rbegin('(A6,A2)', 'abcdefghij')
  read(scr, '(A6,A2)', iostat=ios) c4a, c4b
  write(tab, '(a)') '=A4'; write(tab, '(a)') '=A4'
  call rstat(ios); call va(c4a); call va(c4b); call rend()
  call rbegin('(A,A)', 'abcdef')
  read(scr, '(A,A)', iostat=ios) c4a, c4b
  write(tab, '(a)') '=A4'; write(tab, '(a)') '=A4'
  call rstat(ios); call va(c4a); call va(c4b); call rend()
  call rbegin('(I3,L2)', '  5 T')
  read(scr, '(I3,L2)', iostat=ios) n1, b1
  write(tab, '(a)') '=I4'; write(tab, '(a)') '=L'
  call rstat(ios); call vi4(n1); call vl(b1); call rend()
  call rbegin('(I5,/,I5)', '    1', '    2')
  read(scr, '(I5,/,I5)', iostat=ios) n1, n2
  write(tab, '(a)') '=I4'; write(tab, '(a)') '=I4'
  call rstat(ios); call vi4(n1); call vi4(n2); call rend()
  call rbegin('(I5,/,I5)', '    1')
  read(scr, '(I5,/,I5)', iostat=ios) n1, n2
  write(tab, '(a)') '=I4'; write(tab, '(a)') '=I4'
  call rstat(ios); call rend()
  call rbegin('(2I3)', '  1  2  9', '  3  4', '  5')
  read(scr, '(2I3)', iostat=ios) (ip(k), k = 1, 5)
  do k = 1, 5
    write(tab, '(a)') '=I4'
  end do
  call rstat(ios)
  do k = 1, 5
    call vi4(ip(k))
  end do
  call rend()
  call rbegin('(I3,(2I3))', '  1  2  3', '  4  5', '  6  7')
  read(scr, '(I3,(2I3))', iostat=ios) (ip(k), k = 1, 7)
  do k = 1, 7
    write(tab, '(a)') '=I4'
  end do
  call rstat(ios)
  do k = 1, 7
    call vi4(ip(k))
  end do
  call rend()
  call rbegin('(I3,(2I3))', '  1  2  3', '  4  5')
  read(scr, '(I3,(2I3))', iostat=ios) (ip(k), k = 1, 7)
  do k = 1, 7
    write(tab, '(a)') '=I4'
  end do
  call rstat(ios)
  call rend()
  call rbegin('(L1,1X,L1)', 'F T')
  read(scr, '(L1,1X,L1)', iostat=ios) b1, b2
  write(tab, '(a)') '=L'; write(tab, '(a)') '=L'
  call rstat(ios); call vl(b1); call vl(b2); call rend()
end program
