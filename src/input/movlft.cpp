// MOVLFT and MOVLF8: left-justifying a name field in place.
#include <algorithm>

#include "input/helpers.hpp"
#include "input/routine.hpp"

namespace kivo {

namespace {

// Moves the text of a field left over its leading blanks and refills the right end with blanks;
// the two public routines only fix the width.
template <int N>
void moveLeft(Text<N>& field) {
    int first = 1;
    while (first <= N && field.at(first) == ' ') ++first;
    if (first > N || first == 1) return;
    const int shift = first - 1;
    // Ascending order matters: source and target overlap.
    for (int i = 1; i <= N - shift; ++i) field.at(i) = field.at(i + shift);
    for (int i = N - shift + 1; i <= N; ++i) field.at(i) = ' ';
}

}  // namespace

void MOVLFT(Text<16>& field) {
    KIVO_ROUTINE("MOVLFT");
    moveLeft(field);
}

void MOVLF8(Text<8>& field) {
    KIVO_ROUTINE("MOVLF8");
    moveLeft(field);
}

}  // namespace kivo
