#include "engine/database/KeyLine.h"

#include "engine/database/PathUtil.h"

#include <cmath>
#include <cstdlib>

namespace {
double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

BOOL ParseMovePoint(const CString& line, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    int at = line.Find("move(");
    if (at < 0)
        return FALSE;
    CString rest = line.Mid(at + 5);
    x = Finite(std::atof(rest));
    DropCommaFields(rest, 1);
    y = Finite(std::atof(rest));
    return TRUE;
}
