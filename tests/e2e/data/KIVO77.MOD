MV:4/89 
PLACEHOLDER MODEL: FIRST-ORDER DECAY OF ONE SPECIES
     1     1     0     0     0     1     1     2     1     0     0     0
   298.000   298.000     2     0     0
     0     0     1     0     0     0     0     0     0     0     0
A               
DIL       0.000000E+00    

    0
    3
R1    1.000000E-02   11  T
A -> (LOST)
