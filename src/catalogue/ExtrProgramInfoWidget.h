#pragma once

#include "FFProgram.h"
#include "ExtrMediaWidget.h"

#include <QPointer>

class FFService;
class ProgramProgressWidget;
class Properties;
class QLabel;

// One broadcast programme in the extras window: the channel's logo and
// name, the programme's name, its times with the duration and a live
// progress bar, beside a picture of the programme. GUI thread only.
class ExtrProgramInfoWidget : public ExtrMediaWidget {
    Q_OBJECT

public:
    ExtrProgramInfoWidget(Properties* properties, QWidget* parent);
    ~ExtrProgramInfoWidget() override;

    // Acts only for a service and one of its programmes.
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void setPreviewImage(const QPixmap& picture) override;
    void reset() override;
    void updateView(FFService* service, FFProgram* program);

    FFProgram* getCurrentProgram() const { return _program; }
    QLabel* getLogoLabel() const { return _logoLabel; }
    QLabel* getServiceLabel() const { return _serviceLabel; }
    QLabel* getPictureLabel() const { return _pictureLabel; }
    QLabel* getProgramLabel() const { return _programLabel; }
    QLabel* getTimeLabel() const { return _timeLabel; }
    ProgramProgressWidget* getProgressWidget() const { return _progress; }

private:
    void elideTitle(int width);

    Properties* _properties;
    QPointer<FFProgram> _program;
    QLabel* _logoLabel;
    QLabel* _serviceLabel;
    QLabel* _pictureLabel;
    QLabel* _programLabel;
    QLabel* _timeLabel;
    int _logoHeight;
    ProgramProgressWidget* _progress;
};
