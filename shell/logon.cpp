#include "shell/main_window.h"

void TZovMCUControl::AutomaticLogOff() {}
