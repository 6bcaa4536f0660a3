! Prints the model summaries that loading FULL.MOD and BARE.MOD at their default temperature
! (298 K) must put on the listing, as the gfortran runtime writes the summary's layouts. Run once,
! output committed as summary_expected.txt:
!   gfortran -std=legacy summary_expected.f90 -o /tmp/se && /tmp/se > summary_expected.txt
! "@CONSTANT" starts the listing of FULL loaded with constant light, "@VARYING" the coefficient
! block of FULL with time-of-day light (the three light coefficients added), "@BARE" the listing
! of BARE, "@END" ends the table.
program summary_expected
  implicit none
  integer, parameter :: out = 6
  real, parameter :: temp = 298.0, tref = 300.0, r = 0.0019872
  character(16) :: names(8)
  character(8) :: coefnm(10), phknam(2)
  character(4) :: label(10)
  character(80) :: title
  character(16) :: bare(2)
  real :: defcoef(10), rk(10), rparm(19), rt, e, f, k0, k0m, kinf, rr, t, g
  integer(2) :: i, j, itab(12)
  data names /'O2', 'M', 'PROD', 'JUNK', 'NO', 'NO2', 'O3', 'O'/
  data coefnm /'DIL', 'SSMIN', 'TEMP', 'LIGHT', 'JNO2', 'JO3', 'KWALL', '#LIGHT1', '#LIGHT2', '#LIGHTSP'/
  data defcoef /0.0, 1.0e-20, 298.0, 1.0, 0.0, 0.0, 1.0e-4, 1.0, 1.0, 0.0/
  data phknam /'NO2', 'O3O1D'/
  data label /'R1', 'R2', 'R3', 'R4', 'R5', 'R6', 'R7', 'R8', 'R9', 'R10'/
  data rparm /2.0e-12, 1.5, 0.5, 1.0e-10, 0.0, -2.0, 3.0e-4, 0.5, 0.0, 0.6, 1.0, 273.0, 323.0, &
              273.0, 283.0, 293.0, 303.0, 313.0, 323.0/
  data itab /12, 2, 1, 2, 14, 6, 1, 2, 1, 2, 1, 2/

  title = 'FULL TEST MODEL: EVERY RECORD AND RATE TYPE'
  rk = 0.0
  rk(1) = 1.0e-3
  rk(2) = 3.0e-3
  rt = temp * r
  ! Arrhenius, reaction 3
  e = exp(-(rparm(2) / rt))
  f = (temp / tref) ** rparm(3)
  rk(3) = f * rparm(1) * e
  ! Falloff, reaction 4, [M] = 1.0E6
  e = exp(-(rparm(5) / rt))
  f = (temp / tref) ** rparm(6)
  k0 = f * rparm(4) * e
  k0m = k0 * 1.0e6
  e = exp(-(rparm(8) / rt))
  f = (temp / tref) ** rparm(9)
  kinf = f * rparm(7) * e
  rr = k0m / kinf
  t = log(rr) * 0.43429 / rparm(11)
  g = rparm(10) ** (1.0 / (1.0 + t * t))
  rk(4) = k0m / (1.0 + rr) * g
  ! Tables: 298 K lies halfway between 273 and 323 (reaction 5) and between 293 and 303 (reaction 10)
  rk(5) = (rk(2) - rk(1)) * (temp - 273.0) / (323.0 - 273.0) + rk(1)
  rk(10) = (rk(2) - rk(1)) * (temp - 293.0) / (303.0 - 293.0) + rk(1)

  write(out, '(a)') '@CONSTANT'
  write(out, '(/,1X,A8,'' SPECIES ('',I3,''):'',/,/,('' '',5(I7,'') '',A16)))') 'CONSTANT', 2_2, (i, names(i), i = 1_2, 2_2)
  write(out, '(/,1X,A8,'' SPECIES ('',I3,''):'',/,/,('' '',5(I7,'') '',A16)))') 'BUILDUP ', 1_2, 3_2, names(3)
  write(out, '(/,1X,A8,'' SPECIES ('',I3,''):'',/,/,('' '',5(I7,'') '',A16)))') 'ACTIVE  ', 3_2, (i, names(i), i = 5_2, 7_2)
  write(out, '(/,1X,A8,'' SPECIES ('',I3,''):'',/,/,('' '',5(I7,'') '',A16)))') 'ST.STATE', 1_2, 8_2, names(8)
  write(out, '(/,1X,I3,'' VARIABLE COEFFICIENTS USED:'',/,/,('' '',5(4X,''#'',A8,'' ='',1P,G10.3)))') &
      7_2, (coefnm(i), defcoef(i), i = 1_2, 7_2)
  write(out, '(/,1X,I3,'' TEMPERATURE VARYING COEFFICIENTS:'',/,''    TEMPERATURES: '',8(1P,G12.3),/)') &
      1_2, 273.0, 298.0
  write(out, '(5X,A8,5X,8(1P,G12.3))') coefnm(7), 1.0e-4, 3.0e-4
  write(out, '(/,1X,I2,'' TYPES OF ABSORBTION COEFFICIENTS-QUANTUM YIELDS'','' READ IN.'')') 2_2
  write(out, '(A1,A80,/,/,'' REACTIONS:'',/,11X,''K'',7X,''(     A       EA     B'',''   )'',/,'' '')') &
      char(12), title
  write(out, '('' '',A4,'')'',1P,E12.3,30X,A)') label(1), rk(1), 'NO2 -> NO'
  write(out, '('' '',A4,'')'',1P,E12.3,30X,A)') label(2), rk(2), 'NO2 -> NO (HOT)'
  write(out, '('' '',A4,'')'',1P,E12.3,'' ('',E11.3,0P,F6.2,F7.3,'') '',''  '',A)') &
      label(3), rk(3), rparm(1), rparm(2), rparm(3), 'NO + O3 -> NO2'
  write(out, '(48X,A)') '  CONTINUED TEXT'
  write(out, '(48X,A)') '  LAST LINE'
  write(out, '('' '',A4,'')'',1P,E12.3,'' 0('',E10.3,0P,F6.2,F7.3,'')'',/,19X,''A('',1P,E10.3,0P,F6.2,F7.3,'')'',' // &
      '/,21X,''F ='',F6.3,4X,''N ='',F6.3,5X,A)') label(4), rk(4), (rparm(j), j = 4_2, 11_2), 'NO2 + M -> O + M (FALLOFF)'
  write(out, '('' '',A4,'')'',1P,E12.3,2X,''LTEMP:'',5(I5,0P,F7.1),:,/,'' '',25X,5(I5,F7.1))') &
      label(5), rk(5), itab(3), rparm(12), itab(4), rparm(13)
  write(out, '(48X,A)') 'O3 -> NO (TABLE)'
  write(out, '(48X,A)') '  FROM RXNS 1 AND 2'
  write(out, '('' '',A4,'')'',17X,''K SAME AS RXN '',A4,7X,A)') label(6), label(3), 'NO2 + O3 -> O3'
  write(out, '('' '',A4,'')'',16X,''K = RATE OF RXN '',A4,6X,A)') label(7), label(4), 'NO -> PROD'
  write(out, '('' '',A4,'')'',20X,''PHOT='',A8,9X,A)') label(8), phknam(2), 'O3 + HV -> O'
  write(out, '('' '',A4,'')'',20X,''COEF='',A8,9X,A)') label(9), coefnm(4), 'NO -> JUNK'
  write(out, '('' '',A4,'')'',1P,E12.3,2X,''LTEMP:'',5(I5,0P,F7.1),:,/,'' '',25X,5(I5,F7.1))') &
      label(10), rk(10), (itab(6 + j), rparm(13 + j), j = 1_2, 6_2)
  write(out, '(48X,A)') 'O3 -> NO2 (SIX POINTS)'
  write(out, '(/,'' CODE LENGTH ='',I5,'' STATEMENTS.'')') 27_2
  write(out, '(/,'' DEFAULT TEMPERATURE ='',F7.1,'' DEG K.'')') temp

  write(out, '(a)') '@VARYING'
  write(out, '(/,1X,I3,'' VARIABLE COEFFICIENTS USED:'',/,/,('' '',5(4X,''#'',A8,'' ='',1P,G10.3)))') &
      10_2, (coefnm(i), defcoef(i), i = 1_2, 10_2)
  write(out, '(a)') '@BARE'
  title = 'BARE TEST MODEL: NO CONSTANT SPECIES, NO COEFFICIENTS'
  bare(1) = 'A'
  bare(2) = 'B'
  write(out, '(/,1X,A8,'' SPECIES ('',I3,''):'',/,/,('' '',5(I7,'') '',A16)))') 'ACTIVE  ', 2_2, 1_2, bare(1), 2_2, bare(2)
  write(out, '(/,1X,I2,'' TYPES OF ABSORBTION COEFFICIENTS-QUANTUM YIELDS'','' READ IN.'')') 0_2
  write(out, '(A1,A80,/,/,'' REACTIONS:'',/,11X,''K'',7X,''(     A       EA     B'',''   )'',/,'' '')') &
      char(12), title
  write(out, '('' '',A4,'')'',1P,E12.3,30X,A)') label(1), 2.5e-2, 'A -> B'
  write(out, '(/,'' CODE LENGTH ='',I5,'' STATEMENTS.'')') 1_2
  write(out, '(a)') '@END'
end program
