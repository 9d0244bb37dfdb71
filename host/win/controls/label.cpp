// Labels: text a dialog shows; they answer no message of their own.
#include "controls.h"

namespace calyx::win {

MRESULT EXPENTRY LabelProc(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }

} // namespace calyx::win
