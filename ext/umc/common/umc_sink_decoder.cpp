/*
 * Prepares and steers a decoder session on a sink's behalf. The controller's output settings are
 * the shared state: fillDecoder copies them into a new session, and installHooks places callbacks
 * in them. Such callbacks can end in resizeDecoder or setDecoderVolume, which update the settings
 * and the session together.
 */
#include "umc_sink_decoder.h"

#include "umc_decoder_common.h"

#include <cstdlib>

#include "ruda_debug.h"
#include "ruda_manager.h"
#include "velk_property.h"
#include "ruda_mem.h"

namespace umcsink {

namespace {

mh_hook* newHook(void* state)
{
    auto* hook = static_cast<mh_hook*>(ruda_mem_calloc(sizeof(mh_hook)));
    if (hook)
        hook->state = state;
    return hook;
}

}

void fillDecoder(umc_session* decoder, const mh_output_settings* settings, int mode)
{
    decoder->file_path = nullptr;
    decoder->mode = mode;
    decoder->buffer_size = UMC_DEFAULT_BUFFER_SIZE;
    decoder->parameter = umccommon::sessionParameter();
    // The fields above are set even without settings; the others then keep what the session
    // already held.
    if (!settings)
        return;
    decoder->display_target = settings->display_target;
    // The two words count only with a non-zero form, which the session stores as plain 1.
    if (settings->display_form) {
        decoder->display_second_word = settings->display_second_word;
        decoder->display_first_word = settings->display_first_word;
    }
    decoder->x = settings->x;
    decoder->y = settings->y;
    decoder->width = settings->width;
    decoder->height = settings->height;
    decoder->volume = settings->volume;
    decoder->status_callback = settings->status_callback;
    decoder->display_form = settings->display_form ? 1 : 0;
}

void installHooks(mh_output_settings* settings, int (*volumeSet)(mh_hook*, int), int (*sizeSet)(mh_hook*, int, int),
                  void* state)
{
    if (!settings)
        return;
    if (!settings->size_hook) {
        settings->size_hook = newHook(state);
        if (settings->size_hook)
            settings->size_hook->size_set = sizeSet;
    }
    // Checked apart from the size hook, so one failed allocation does not block the other.
    if (!settings->volume_hook) {
        settings->volume_hook = newHook(state);
        if (settings->volume_hook)
            settings->volume_hook->volume_set = volumeSet;
    }
}

int resizeDecoder(umc_session* decoder, mh_output_settings* settings, int width, int height)
{
    if (!decoder || !settings)
        return 0;
    settings->width = width;
    settings->height = height;
    // The position comes from the settings, so a resize cannot work without them.
    umc_session_resize_display(decoder, settings->x, settings->y, width, height);
    return 0;
}

int setDecoderVolume(umc_session* decoder, mh_output_settings* settings, int volume)
{
    if (!decoder)
        return 0;
    // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
    if (settings)
        settings->volume = volume & 0xFF;
    umc_session_setvolume(decoder, volume & 0xFF);
    return 0;
}

void logDiagnostics(umc_session* decoder)
{
    umccommon::logDiagnostics(decoder, "umc sink");
}

}
