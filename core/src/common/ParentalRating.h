#pragma once

// The age rating of an item: -1 is not rated, otherwise the minimum age.
class ParentalRating {
public:
    enum ParentalRatingSystem {
        PARENTAL_RATING_SYSTEM_AGE = 0
    };

    ParentalRating(ParentalRatingSystem system, int value) : _system(system), _value(value) {}
    virtual ~ParentalRating() {}

    ParentalRatingSystem getSystem() const { return _system; }
    void setSystem(ParentalRatingSystem system) { _system = system; }
    int getValue() const { return _value; }
    void setValue(int value) { _value = value; }

private:
    ParentalRatingSystem _system;
    int _value;
};
