#include "widgets/Failure.h"

#include "widgets/PageContext.h"

bool reportReadFailure(const PageContext &page, const Outcome &read)
{
    if (read.ok || read.cause != Cause::WrongForm)
        return false;
    page.say(kSchemaMismatchMessage);
    return true;
}
