// The built-in descriptions of the parameter file's P and K lines, as
// SAVE RESULT writes them after each value (the example case uses them too).
#pragma once

namespace tolvik {

// Descriptions written after P[1] to P[31], in the form in which they are
// written (several end inside a word at the 50th character; P2's ends in a
// blank). P31's begins with a tab.
inline constexpr const char* kPText[31] = {
    "T1   - Minimum temperature for tree growth",
    "T2   - Lower end of range of optimal temperatures ",
    "T3   - Upper end of range of optimal temperatures",
    "T4   - Maximum temperature for tree growth",
    "W4   - Maximum soil moisture for tree growth",
    "     - Coefficient of temperature modulation T+b6",
    "Tm   - Sum of temperature for start soil melting",
    "sm1  - First coefficient of soil melting",
    "sm2  - Second coefficient of soil melting",
    "Wo   - Initial soil moisture",
    "Pmax - Maximum daily precipitation for saturated s",
    "Wmin - Minimum soil moisture (wilting point)",
    "lr   - Root depth",
    "C2   - First coefficient for calculation of transp",
    "C3   - Second coefficient for calculation of trans",
    "C1   - Fraction of precip. penetrating soil (not c",
    "W1   - Minimum soil moisture for tree growth, rela",
    "W2   - Lower end of range of optimal soil moisture",
    "W3   - Upper end of range of optimal soil moisture",
    "W4   - Growth is stoped at this soil moisture",
    "Cd   - Coefficient for water drainage from soil (r",
    "Tg   - Sum of temperature to start growth",
    "Sno  - Initial snowpack",
    "     - Rate of snow melting",
    "     - Minimum temperature snow melting",
    "     - Temperature correction on elevation",
    "     - This parameter is changed by program",
    "     - Coefficient of precipitation modification",
    "     - This parameter is changed by program",
    "     - Delta for parameter",
    "\t     - Coefficient of solar modification",
};

// Descriptions written after K[1] to K[20]: a tab (K1: a blank and a tab),
// then the text.
inline constexpr const char* kKText[20] = {
    " \t - Soil melting  (1), no (0)",
    "\t - This parameter is changed by program",
    "\t - Estimation with pause for each 5 years if 1, w",
    "\t - Snow melting (1), no (0)",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Maximum duration (days) of latewood formation",
    "\t - Period of sum temp. to start growth",
    "\t - Period of sum temp. to start soil melting",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Options CSCALC 0-4, no calculation (5)",
    "\t - This parameter is changed by program",
    "\t - Period of cell enlargement after last division",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Number of parameter which is changed",
    "\t - Nnumber of itterations",
    "\t - Skale win 5",
};

} // namespace tolvik

