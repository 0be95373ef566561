#include "model/parameter_table.h"

#include <cmath>
#include <limits>

#include "rtl/convert.h"
#include "rtl/errors.h"

namespace tolvik {

namespace {

// trunc of a double as a 64-bit integer, saturating outside its range (a
// NaN, which the run time never lets through, counts as 0).
int64_t Trunc64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

// A 64-bit integer as a bar position: saturates to the 32-bit range, the
// bar then clamps it to its own.
int Saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(v);
}

int64_t PlusOne(int64_t t) { return t == std::numeric_limits<int64_t>::max() ? t : t + 1; }

double Scaled(double x, Scale scale, double step) { return scale == Scale::Times ? x * step : x / step; }

} // namespace

int64_t W3Position(double v) { return Trunc64((((v + 0.001) * 1000.0) - 100.0) / 25.0 + 1.0); }

int64_t W4Position(double v) { return PlusOne(Trunc64(((v + 0.001) - 0.3) * 40.0)); }

int64_t RootDepthPosition(double v) { return Trunc64(v) / 50; }

const TunedParameter& TunedParameterOfBar(int bar) {
    for (const TunedParameter& t : kTunedParameters)
        if (t.bar == bar) return t;
    throw rtl::Exception("There is no track bar " + rtl::IntToStr(bar));
}

double BarValue(const TunedParameter& t, int position) {
    // The integer part in 64 bits: no position of any bar can overflow it.
    const PositionToValue& m = t.to_value;
    const double whole = static_cast<double>(m.a * static_cast<int64_t>(position) + m.b);
    return Scaled(whole, m.scale, m.step) + m.offset;
}

int BarPosition(const TunedParameter& t, double value) {
    const ValueToPosition& m = t.to_position;
    if (m.formula) return Saturate32(m.formula(value));
    return Saturate32(Trunc64(Scaled(value + m.nudge, m.scale, m.step) + m.shift));
}

std::string CaptionValueText(const TunedParameter& t, int position) {
    if (t.caption_value == CaptionValue::Integer)
        return rtl::IntToStr(t.to_value.a * static_cast<int64_t>(position) + t.to_value.b);
    return rtl::FloatToStr(BarValue(t, position));
}

int RaisedPosition(double lower_value) { return Saturate32(PlusOne(Trunc64(lower_value))); }

} // namespace tolvik
