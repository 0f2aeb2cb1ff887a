#include "core/editing/ReplaceConsent.h"

ReplaceConsent::ReplaceConsent(std::filesystem::path file, const FileStamp& known, std::function<bool()> askReplace)
    : m_file(std::move(file)), m_accepted(known), m_askReplace(std::move(askReplace))
{
}

bool ReplaceConsent::Accepts(const FileStamp& replaced) const
{
    // Nothing there: nothing to lose.
    return !replaced.present || replaced == m_accepted;
}

bool ReplaceConsent::Check()
{
    for (;;) {
        const FileStamp now = TakeFileStamp(m_file);
        if (Accepts(now))
            return true;
        if (!m_askReplace())
            return false;
        // Agreed for this version; stamped again in case it changed while asking.
        m_accepted = now;
    }
}

void ReplaceConsent::Guard(SafeWriteOptions& options)
{
    options.mayReplace = [this](const FileStamp& replaced) { return Accepts(replaced); };
    options.askAgain = [this] { return Check(); };
}
