! Prints the listing lines of a header section as the gfortran runtime writes their layouts: the
! banner of the header line "TEST HEADER" of run RUN stamped 03/05/26 (14:07), the heading of the
! option list, and the integration parameters (defaults, then XTRA = 5 and MAXSTP = 1000); then
! the limits table of FULL.MOD with 141 species. Run once, output committed as header_listing.txt:
!   gfortran -std=legacy header_listing.f90 -o /tmp/hl && /tmp/hl > header_listing.txt
! "@name" starts a section, "@END" ends the table.
program header_listing
  implicit none
  integer, parameter :: out = 6
  character(80) :: header
  character(16) :: infile
  header = 'TEST HEADER'
  infile = 'RUN'
  write(out, '(a)') '@BANNER'
  write(out, '('' '',130(''*''),/,/,1X,29X,''V E L I M   M O D E L   I N T E'','' G R A T I O N   P R O G R A M'',/,/,' // &
      '1X,57X,''FILE = '',A16,/,/,1X,52X,A8,1X,A8,/,/,1X,25X,A80,/,/,1X,130(''*''),/)') infile, '03/05/26', ' (14:07)', header
  write(out, '(/,'' LIST OF PARAMETERS INPUT:'',/)')
  write(out, '(a)') '@PARAMETERS'
  call parameters(1.0e-4, 0.01, 0.0, 1.0, 500_2)
  write(out, '(a)') '@PARAMETERS-SET'
  call parameters(1.0e-4, 0.01, 5.0, 1.0, 1000_2)
  write(out, '(a)') '@LIMITS'
  write(out, '(/,'' PROGRAM HALTED BECAUSE MODEL EXCEEDS MAXIMUM '',''DIMENSIONS FOR THIS VERSION'',/,' // &
      '''GIVEN BELOW IS CURRENT AND'','' MAXIMUM VALUES OF RELEVANT PARAMETERS.'',/,'' TOTAL SPECIES:'',2I6,/,' // &
      ''' ACTIVE SPECIES:'',2I6,/,'' BUILDUP SPECIES:'',2I6,/,'' STEADY STATE SPECIES:'',I6,''  N/A'',/,' // &
      ''' REACTIONS:'',2I6,/,'' VARIABLE COEFFICIENTS:'',2I6,/,' // &
      ''' HIGHEST INDEX IN COEF ARRAY (CONSTANT COEFS):'',2I6,/,'' PHOTOLYSIS REACTIONS:'',2I6)') &
      141_2, 140_2, 3_2, 64_2, 1_2, 30_2, 134_2, 10_2, 400_2, 7_2, 920_2, 12_2, 1070_2, 2_2, 24_2
  write(out, '(a)') '@END'
contains
  subroutine parameters(eps, cmin, xtra, cmax, maxstp)
    real, intent(in) :: eps, cmin, xtra, cmax
    integer(2), intent(in) :: maxstp
    write(out, '(/,'' INTEGRATION PARAMETERS USED:'',/,/,1X,5X,''EPS ='',1P,G11.3,T50,''CMIN ='',G11.3,/,'' '',5X,' // &
        '''XTRA ='',G11.3,T30,''CMAX ='',G11.3,T50,''MAXSTP ='',I5)') eps, cmin, xtra, cmax, maxstp
  end subroutine
end program
