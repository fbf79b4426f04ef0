#pragma once

#include <QLoggingCategory>

// One category per subsystem. Warnings and errors are written by default;
// QT_LOGGING_RULES turns a subsystem up ("orvik.engine.debug=true") or down.
Q_DECLARE_LOGGING_CATEGORY(lcGui)        // orvik.gui: the GUI's libraries
Q_DECLARE_LOGGING_CATEGORY(lcEngine)     // orvik.engine: the content engine
Q_DECLARE_LOGGING_CATEGORY(lcTvPlugin)   // orvik.tvplugin: the broadcast plug-in and its recorder
Q_DECLARE_LOGGING_CATEGORY(lcRecorder)   // orvik.recorder: the recording engine and its files
Q_DECLARE_LOGGING_CATEGORY(lcSiTables)   // orvik.sitables: demultiplexer and service information
Q_DECLARE_LOGGING_CATEGORY(lcDecoder)    // orvik.decoder: media pipeline, decoder layer, player
Q_DECLARE_LOGGING_CATEGORY(lcTuner)      // orvik.tuner: tuner driver and USB stick
Q_DECLARE_LOGGING_CATEGORY(lcMiddleware) // orvik.middleware: everything else below the engine
