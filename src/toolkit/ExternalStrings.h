#pragma once

#include <QObject>

// Holds the plural translation ids that the views translate with a count, so
// that the translation tools find them; never constructed.
class ExternalStrings : public QObject {
    Q_OBJECT

public:
    ExternalStrings();
};
