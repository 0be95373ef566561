#include "model/daylength.h"

#include <cmath>

#include "rtl/errors.h"
#include "rtl/fpu.h"

namespace tolvik {

double MAX(double A, double B) { return A > B ? A : B; }

void DAYLENGTH(double LAT, int32_t /*NU*/, int32_t M, ARRAY366& DL) {
    rtl::ClearFPErrors(LAT);
    ARRAY366 SIN_TAU, COS_TAU, COS_HS, SIN_HS;
    const double phi = LAT * PI / 180;
    const double tilt = std::sin(23.5 * PI / 180);
    const double tan_phi = std::sin(phi) / std::cos(phi);
    const double cos_phi = std::cos(phi);
    const double sin_phi = std::sin(phi);
    for (int I = 1; I <= M; ++I) {
        // Model day I stands for day I of the year: equinox on day 80, one
        // degree of the annual cycle per day.
        SIN_TAU[I] = tilt * std::sin(static_cast<double>(I - 80) * PI / 180);
        const double COS1 = SIN_TAU[I] * SIN_TAU[I];
        COS_TAU[I] = std::sqrt(1 - COS1);
        COS_HS[I] = (SIN_TAU[I] / COS_TAU[I]) * (-tan_phi);
        if (COS_HS[I] > 1) COS_HS[I] = 1;           // polar night
        if (COS_HS[I] < -1) COS_HS[I] = -0.9;       // polar day: the model's hour angle
        if (COS_HS[I] * COS_HS[I] < 1) {
            SIN_HS[I] = std::sqrt(1 - COS_HS[I] * COS_HS[I]);
            DL[I] = cos_phi * (SIN_HS[I] * COS_TAU[I]) + sin_phi * (std::acos(COS_HS[I]) * SIN_TAU[I]);
        } else {
            DL[I] = 0;
        }
    }
    double S = DL[1];
    for (int I = 2; I <= M; ++I) S = MAX(S, DL[I]);
    if (S == 0) {
        // No day of the year has insolation: the division below would divide
        // by zero (0 / 0 on day 1 is an invalid operation).
        rtl::ClearFPErrors();
        if (DL[1] == 0) throw rtl::EInvalidOp();
        throw rtl::EDivByZero();
    }
    for (int I = 1; I <= M; ++I) DL[I] = DL[I] / S;
    rtl::CheckFPErrors(DL);
}

} // namespace tolvik
