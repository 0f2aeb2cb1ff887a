#include "core/editing/ReplaceConsent.h"

ReplaceConsent::ReplaceConsent(std::filesystem::path file, const FileStamp& known, std::function<bool()> askReplace)
    : m_file(std::move(file)), m_accepted(known), m_askReplace(std::move(askReplace))
{
}

bool ReplaceConsent::Check()
{
    for (;;) {
        const FileStamp now = TakeFileStamp(m_file);
        // Nothing there: nothing to lose.
        if (!now.present || now == m_accepted)
            return true;
        if (!m_askReplace())
            return false;
        // Agreed for this version; stamped again in case it changed while asking.
        m_accepted = now;
    }
}
