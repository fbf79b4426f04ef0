#pragma once

#include <QString>
#include <QStringList>

// Collects Qt's messages of critical level (the GUI's error lines) while it
// exists; every message still reaches the handler installed before.
class QtLogCapture {
public:
    QtLogCapture();
    ~QtLogCapture();
    QtLogCapture(const QtLogCapture&) = delete;
    QtLogCapture& operator=(const QtLogCapture&) = delete;

    QStringList lines() const;
    int count(const QString& text) const;
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear();
};
