MV:4/89 
BARE TEST MODEL: NO CONSTANT SPECIES, NO COEFFICIENTS
     2     2     0     0     0     1     0     1     0     0     0     0
   298.000   298.000     1     0     0
     0     0     0     0     0     0     0     0     0     0     0
A               B               

    0
    3
R1    2.500000E-02    6  T
A -> B
