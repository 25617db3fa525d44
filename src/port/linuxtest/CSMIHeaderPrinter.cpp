// The ioctl header printer: the header's form is the platform's.
#include "utility/csmi/CSMIPrinter.h"
#include "utility/csmi/CSMIText.h"

std::string CSMIPrinter::ToString(const IOCTL_HEADER& s, unsigned int level) {
    CSMIText out(level);
    out.number("IOControllerNumber", s.IOControllerNumber);
    out.number("Length", s.Length);
    out.number("ReturnCode", s.ReturnCode);
    out.number("Timeout", s.Timeout);
    out.number("Direction", s.Direction);
    return out.str();
}
