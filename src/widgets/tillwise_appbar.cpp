/*
 * Keeps one process-wide flag shared by all instances; on Windows the first barBuilt() clears it
 * and signals, later calls change nothing.
 */
#include "tillwise_appbar.h"

#include "platform.h"

namespace {
bool &implyLeading()
{
    static bool value = true;
    return value;
}
} // namespace

bool AppbarShared::automaticallyImplyLeading() const
{
    return implyLeading();
}

void AppbarShared::barBuilt()
{
    if (Platform::isWindows() && implyLeading()) {
        implyLeading() = false;
        Q_EMIT automaticallyImplyLeadingChanged();
    }
}
