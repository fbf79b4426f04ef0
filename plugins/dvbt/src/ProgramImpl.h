#pragma once

#include <string>
#include <vector>

#include "Program.h"
#include "velk_attribute.h"

class ServiceImpl;

// A programme event of the middleware. Texts and times are read through the
// event's attributes on first use and kept; a flush makes the texts read
// again (another guide language).
class ProgramImpl : public Program {
public:
    ProgramImpl(const velk_esg_object& object, Service* parent, Plugin* plugin);
    virtual ~ProgramImpl();

    std::string getTitle() override;
    std::string getDescription() override;
    ParentalRating* getParentalRating() override;
    std::vector<std::string> getGenres() override;
    // The provider's UTC text with "Z" appended.
    std::string getStartTime() override;
    std::time_t getStartTimeT() override;
    std::string getEndTime() override;
    std::time_t getEndTimeT() override;

    std::vector<velk_esg_object> getFeeds();
    ProgramImpl* getNextProgram() const { return _next; }
    void setNextProgram(ProgramImpl* next) { _next = next; }
    const velk_esg_object& getData() const { return _object; }
    // The texts are read again on their next use.
    void flushTexts();

    static const char* const kUnknownTitle;
    static const char* const kUnknownTime;

private:
    velk_esg_object _object;
    ProgramImpl* _next;
    bool _ratingRead;
};
