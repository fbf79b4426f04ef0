/*
 * Defines the logging categories that the header declares; the QtWarningMsg threshold keeps their
 * debug and info messages off until a logging rule enables them.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcGui, "orvik.gui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEngine, "orvik.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTvPlugin, "orvik.tvplugin", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecorder, "orvik.recorder", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSiTables, "orvik.sitables", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDecoder, "orvik.decoder", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTuner, "orvik.tuner", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMiddleware, "orvik.middleware", QtWarningMsg)
