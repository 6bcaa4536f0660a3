// Routines of the parameter optimisation that the calculation driver calls.
#pragma once

namespace kivo {

void OPTINI();  // optimisation section
void OPTEND();  // the fit's lines of the status file (open on its channel)
void INTOPT();  // one step of the fit between passes
void OPTSAV();  // a run's observations, before its integration
void OPTSV1();  // the model values at an observation time, and the next one in TPRINT

}  // namespace kivo
