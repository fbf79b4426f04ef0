#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

// The GUI's process-wide table of named values in a public ("PUB_") and a
// private ("PRI_") namespace: the theme, data and library directories, the
// default label font and colour and a set of status values. The first
// getInstance() fills the defaults and reads the command line for the
// directory and rendering switches. GUI thread only; no lock.
class VariableHandler : public QObject {
    Q_OBJECT

public:
    static VariableHandler* getInstance();

    // Invalid QVariant when the name is not stored in that namespace.
    QVariant getVariable(QString name, bool isPublic);
    // Stores the value and emits setValue(name, value) unless an equal value
    // is already stored.
    void setVariable(const QString& name, QVariant value, bool isPublic);
    void insertPublicVariable(QString name, QVariant value);
    void insertPrivateVariable(QString name, QVariant value);

    // "./x" and ".\x" are relative to the application directory; any other
    // path comes back unchanged.
    static QString fullPath(QString path);
    // The per-user data directory: the XDG data home + "/Velk/" + the
    // program's file name; empty when it neither exists nor can be created.
    static QString defaultDataDirectory();

signals:
    void setValue(QString name, QVariant value);

private:
    VariableHandler();

    static VariableHandler* _instance;
    static QHash<QString, QVariant> variables;
};
