#pragma once

#include <string>

#include "umc_probe.h"

// The closed captions a session shows now, rows apart by "\n".
inline std::string captionText(const umc_session* session)
{
    std::string text(umc_probe_caption_text(session, nullptr, 0) + 1, '\0');
    umc_probe_caption_text(session, text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}
