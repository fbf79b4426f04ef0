/*
 * Turns each player report into its matching signal, on the caller's thread. Nothing is stored or
 * compared: a repeated report raises its signal again, and a view that connects late learns
 * nothing of earlier states. Values such as position and length pass through unchecked.
 */
#include "NtfPlayerStatus.h"

QString NtfPlayerStatus::getName() { return QStringLiteral("NtfPlayerStatus"); }
AbstractNotifier::NotifierType NtfPlayerStatus::getType() { return NOTIFIER_PLAYER_STATUS; }
void NtfPlayerStatus::outputMuteStatusChanged(bool status) { emit signal_muteStatusChanged(status); }
void NtfPlayerStatus::outputPlaybackStarted(bool status) { emit signal_playbackStarted(status); }

void NtfPlayerStatus::outputPlaybackStatus(uint playbackPos, uint playbackLen, uint bufferBegin, uint bufferEnd)
{
    emit signal_playbackStatus(playbackPos, playbackLen, bufferBegin, bufferEnd);
}

void NtfPlayerStatus::output_pauseStateChanged(bool paused) { emit signal_pauseStateChanged(paused); }
void NtfPlayerStatus::output_playbackBlocked() { emit signal_playbackBlocked(); }
void NtfPlayerStatus::output_playbackUnblocked() { emit signal_playbackUnblocked(); }
void NtfPlayerStatus::outputPlaybackEnded() { emit signal_playbackEnded(); }
