// The running tip number of myToolTipCtrl.
#include "applet/widgets/my_controls.h"

int tipCounter = 0;

void myToolTipCtrl::getTipText(zWindow*, std::string& answer) { answer = std::to_string(++tipCounter); }
