#include "serve/ProgramSession.h"

namespace kt9 {

ProgramSession::ProgramSession(Link& link, Box& box, Log verbose) : link_(link), box_(box), verbose_(std::move(verbose))
{}

bool ProgramSession::Serve(double now, std::string* error)
{
    std::string bytes;
    const Link::ReadResult result = link_.Read(bytes, error);
    if (result == Link::ReadResult::Failed)
        return false;
    if (result == Link::ReadResult::NoProgram) {
        if (present_) {
            present_ = false;
            box_.ProgramGone();
            link_.ProgramGone();
            verbose_("program gone; waiting for the next one");
        }
        return true;
    }
    if (!present_ && link_.IsPty())
        verbose_("program connected");
    present_ = true;
    if (!bytes.empty())
        box_.FromProgram(bytes, now);
    return true;
}

}  // namespace kt9
