// The 22 tuned parameters: the parameters that the desktop program's bars
// set, one row each. A row ties together the cell of the parameter set, the
// slider value, flag and previous value in the model state, the bar with its
// range and start position, the mappings between the bar's position and the
// value, and the texts of the bar's caption and of the status label.
//
// The run takes the overrides, the write-back and the previous values from
// here (model/parameters.cpp); the main window builds its bars, moves them
// after CALCULATION and writes their captions from here (window/).
#pragma once

#include <cstdint>
#include <string>

#include "model/parameter_file.h"
#include "model/state.h"

namespace tolvik {

enum class Scale { Times, Over };

// The value a bar position p stands for: a·p + b, computed in integers, then
// times or over `step`, then + `offset`, in doubles left to right.
struct PositionToValue {
    int64_t a, b;
    Scale scale;
    double step;
    double offset;
};

// The position CALCULATION moves a bar to for a value v: the integer part of
// (v + nudge) times or over `step`, + `shift`, in doubles left to right; or,
// for a formula of another shape, `formula`, which gives that integer part
// itself. Either saturates to the 32-bit range; the bar then clamps it.
struct ValueToPosition {
    double nudge;
    Scale scale;
    double step;
    double shift;
    int64_t (*formula)(double v);
};

// How the caption writes the value of a position: the integers a·p + b of
// the mapping, or the value's FloatToStr.
enum class CaptionValue { Integer, Real };

// What the bar's change handler does: the common steps (flag, value,
// caption), or the rule of the four temperature points, where a bar moved
// below the bar of the point before it is raised one above.
enum class BarChange { Common, TemperatureOrder };

struct TunedParameter {
    Cell cell;                      // P[1], PC[1], K[9], ...
    double ModelState::*value;      // slider value: replaces the cell in a run while the flag is set
    bool ModelState::*flag;         // set by the bar's change handler, never cleared
    double ModelState::*previous;   // the value the last completed run used (the caption's parentheses)
    int bar;                        // TrackBarN
    int min, max, start;            // the bar's range and start position
    PositionToValue to_value;
    ValueToPosition to_position;
    CaptionValue caption_value;
    const char* caption_prefix;     // ends in one blank
    const char* status;             // Label4 after a release; null: left as it is
    BarChange change;
    // The year loop replaces the cell by what each year carries into the
    // next, so the previous value is the slider value (the run's start).
    bool carried_through_years;
};

// Position formulas of their own shape.
int64_t W3Position(double v);        // trunc((((v + 0.001) × 1000) − 100) ÷ 25 + 1)
int64_t W4Position(double v);        // trunc(((v + 0.001) − 0.3) × 40) + 1
int64_t RootDepthPosition(double v); // trunc(v) div 50

// Short forms for the rows below.
namespace table {
constexpr Cell P(int i) { return {Vector::P, i}; }
constexpr Cell PC(int i) { return {Vector::PC, i}; }
constexpr Cell K(int i) { return {Vector::K, i}; }
constexpr PositionToValue Value(int64_t a, int64_t b, Scale scale, double step, double offset = 0) {
    return {a, b, scale, step, offset};
}
constexpr PositionToValue PositionAsValue = {1, 0, Scale::Times, 1, 0}; // value = p
constexpr ValueToPosition Trunc(double nudge, Scale scale, double step, double shift = 0) {
    return {nudge, scale, step, shift, nullptr};
}
constexpr ValueToPosition Formula(int64_t (*formula)(double)) { return {0, Scale::Times, 1, 0, formula}; }
constexpr ValueToPosition ValueAsPosition = {0, Scale::Times, 1, 0, nullptr}; // position = trunc(v)
} // namespace table

// In the order in which CALCULATION moves the bars. Each row: the cell; the
// slider value, flag and previous value; the bar, its range and start; the
// position's value and the value's position; the caption's value text, its
// prefix and the status text; the change rule; carried through the years.
inline constexpr TunedParameter kTunedParameters[22] = {
#define TOLVIK_SLIDER(name) &ModelState::name, &ModelState::name##_L, &ModelState::name##_PREV
    {table::P(1), TOLVIK_SLIDER(P1_TB), 1, 1, 35, 1,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Integer,
     "Min temperature T1 ", "Last changed paramereter is T1", BarChange::TemperatureOrder, false},
    {table::P(2), TOLVIK_SLIDER(P2_TB), 2, 1, 36, 1,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Integer,
     "Temperature T2 ", "Last changed paramereter is T2", BarChange::TemperatureOrder, false},
    {table::P(3), TOLVIK_SLIDER(P3_TB), 3, 1, 37, 1,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Integer,
     "Temperature T3 ", "Last changed paramereter is T3", BarChange::TemperatureOrder, false},
    {table::P(4), TOLVIK_SLIDER(P4_TB), 4, 1, 38, 1,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Integer,
     "Maximum temperature T4 ", "Last changed paramereter is T4", BarChange::TemperatureOrder, false},
    {table::PC(1), TOLVIK_SLIDER(PC1_TB), 5, 1, 20, 1,
     table::Value(1, 0, Scale::Over, 100), table::Trunc(0.001, Scale::Times, 100), CaptionValue::Real,
     "Critical growth rate Vcr ", "Last changed paramereter is Vcr", BarChange::Common, false},
    {table::P(22), TOLVIK_SLIDER(P22_TB), 6, 1, 161, 1,
     table::Value(1, 39, Scale::Times, 1), table::Trunc(-40, Scale::Times, 1, 1), CaptionValue::Real,
     "Temperature sum Tbeg ", "Last changed paramereter is Tbeg", BarChange::Common, false},
    {table::P(17), TOLVIK_SLIDER(P17_TB), 7, 0, 80, 1,
     table::Value(1, 0, Scale::Times, 0.0025), table::Trunc(0.001, Scale::Over, 0.0025), CaptionValue::Real,
     "Minimum soil moisture for tree growth, relative to saturated soil W1 ",
     "Last changed paramereter is W1", BarChange::Common, false},
    {table::P(18), TOLVIK_SLIDER(P18_TB), 8, 4, 40, 4,
     table::Value(1, 0, Scale::Times, 0.025), table::Trunc(0.001, Scale::Over, 0.025), CaptionValue::Real,
     "Soil moisture W2 ", "Last changed paramereter is W2", BarChange::Common, false},
    {table::P(19), TOLVIK_SLIDER(P19_TB), 9, 1, 37, 1,
     table::Value(25, 75, Scale::Over, 1000), table::Formula(W3Position), CaptionValue::Real,
     "Soil moisture W3 ", "Last changed paramereter is W3", BarChange::Common, false},
    {table::P(5), TOLVIK_SLIDER(P5_TB), 10, 1, 37, 1,
     table::Value(25, -25, Scale::Over, 1000, 0.3), table::Formula(W4Position), CaptionValue::Real,
     "Soil moisture W4 ", "Last changed paramereter is W4", BarChange::Common, false},
    {table::P(21), TOLVIK_SLIDER(P21_TB), 11, 0, 10, 1,
     table::Value(1, 0, Scale::Over, 1000), table::Trunc(0.0001, Scale::Times, 1000), CaptionValue::Real,
     "the rate of drenage water from soil q ", "Last changed paramereter is q", BarChange::Common, false},
    {table::P(10), TOLVIK_SLIDER(P10_TB), 12, 1, 39, 1,
     table::Value(1, 1, Scale::Times, 0.025), table::Trunc(0.001, Scale::Over, 0.025, -1), CaptionValue::Real,
     "Initial soil moisture W0 ", "Last changed paramereter is W0", BarChange::Common, true},
    {table::P(16), TOLVIK_SLIDER(P16_TB), 13, 1, 100, 1,
     table::Value(1, 0, Scale::Over, 100), table::Trunc(0.001, Scale::Times, 100), CaptionValue::Real,
     "Fraction of precip. penetrating soil (not caught by crown) C1 ",
     "Last changed paramereter is C1", BarChange::Common, false},
    {table::P(14), TOLVIK_SLIDER(P14_TB), 14, 1, 401, 1,
     table::Value(1, -1, Scale::Times, 0.0025), table::Trunc(0.001, Scale::Over, 0.0025, 1), CaptionValue::Real,
     "First coefficient for calculation of transpiration C2 ",
     "Last changed paramereter is C2", BarChange::Common, false},
    {table::P(15), TOLVIK_SLIDER(P15_TB), 15, 0, 200, 1,
     table::Value(1, 0, Scale::Times, 0.005), table::Trunc(0.001, Scale::Over, 0.005), CaptionValue::Real,
     "Second coefficient for calculation of transpiration C3 ",
     "Last changed paramereter is C3", BarChange::Common, false},
    {table::P(7), TOLVIK_SLIDER(P7_TB), 16, 1, 10, 1,
     table::Value(10, 0, Scale::Times, 1), table::Trunc(0, Scale::Over, 10), CaptionValue::Real,
     "Sum of temperature for start soil melting Tm ", "Last changed paramereter is Tm", BarChange::Common, false},
    {table::P(8), TOLVIK_SLIDER(P8_TB), 17, 1, 20, 1,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Real,
     "First coefficient of soil melting Sm1 ", "Last changed paramereter is Sm1", BarChange::Common, false},
    {table::P(9), TOLVIK_SLIDER(P9_TB), 18, 1, 38, 1,
     table::Value(1, 1, Scale::Times, 0.0005), table::Trunc(0, Scale::Over, 0.0005, -1), CaptionValue::Real,
     "Second coefficient of soil melting Sm2 ", "Last changed paramereter is Sm2", BarChange::Common, false},
    {table::P(11), TOLVIK_SLIDER(P11_TB), 19, 20, 100, 20,
     table::PositionAsValue, table::ValueAsPosition, CaptionValue::Integer,
     "Maximum daily precipitation for saturated soil Pmax ",
     "Last changed paramereter is Pmax", BarChange::Common, false},
    {table::P(13), TOLVIK_SLIDER(P13_TB), 20, 1, 50, 1,
     table::Value(50, 0, Scale::Times, 1), table::Formula(RootDepthPosition), CaptionValue::Integer,
     "Root depth ", "Last changed paramereter is Root depth", BarChange::Common, false},
    {table::K(9), TOLVIK_SLIDER(K9_TB), 21, 5, 15, 5,
     table::PositionAsValue, table::Trunc(0.001, Scale::Times, 1), CaptionValue::Real,
     "The period of sum temp. to start growth ", "The period of sum temp. to start growth", BarChange::Common, false},
    // The solar coefficient's flag has a name of its own.
    {table::P(31), &ModelState::P31_TB, &ModelState::SOLARMOD_TB_L, &ModelState::P31_TB_PREV, 25, 0, 40, 40,
     table::Value(1, 0, Scale::Times, 0.01, 0.6), table::Trunc(-0.6, Scale::Times, 100, 0.001), CaptionValue::Real,
     "Coefficient for solar modification ", nullptr, BarChange::Common, false},
#undef TOLVIK_SLIDER
};

// The row of a bar (1 to 21, 25); any other number raises rtl::Exception.
const TunedParameter& TunedParameterOfBar(int bar);

// The value a position of the row's bar stands for (what the change
// handler stores).
double BarValue(const TunedParameter& t, int position);
// The position CALCULATION moves the row's bar to for a value, before the
// bar clamps it (outside the 32-bit range it saturates).
int BarPosition(const TunedParameter& t, double value);
// The value text of the caption for a position.
std::string CaptionValueText(const TunedParameter& t, int position);
// trunc(value) + 1 as a bar position, saturating: where a temperature bar is
// raised to above the bar of the point before it, from that point's value.
int RaisedPosition(double lower_value);

} // namespace tolvik
