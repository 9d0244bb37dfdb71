// Labels: text a dialog shows; they answer no message of their own.
#include "controls.h"

namespace vxwin {

MRESULT EXPENTRY LabelProc(HWND, ULONG, MPARAM, MPARAM) { return nullptr; }

} // namespace vxwin
