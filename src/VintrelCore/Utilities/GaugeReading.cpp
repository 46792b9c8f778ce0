#include "VintrelCore/Utilities/GaugeReading.h"

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

GaugeReading::GaugeReading(double f, std::string caption_, bool isAlert_)
    : caption(std::move(caption_)), isAlert(isAlert_) {
    if (std::isnan(f) || f <= 0) {
        fraction = 0;
    } else if (f > 1) {
        fraction = 1;
    } else {
        fraction = f;
    }
    value = formatFixed(roundHalfAwayFromZero(fraction * 100), 0) + "%";
}

constexpr auto gaugeReadingFields = coding::fields(
    coding::member("fraction", &GaugeReading::fraction),
    coding::member("value", &GaugeReading::value),
    coding::member("caption", &GaugeReading::caption),
    coding::member("isAlert", &GaugeReading::isAlert));

void to_json(Json& json, const GaugeReading& reading) { coding::encodeFields(json, reading, gaugeReadingFields); }
void from_json(const Json& json, GaugeReading& reading) { coding::decodeFields(json, reading, gaugeReadingFields); }

}  // namespace vintrel
