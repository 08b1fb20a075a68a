// Placement in the mix: the one listener, each channel's 3D settings and 2D pan, and the pass that
// turns them into the gains and the Doppler factor the output mixes with. Settings out of range
// are clamped; a NaN is refused.
//
// A mono sound's 2D pan is constant-power (sqrt((1 - p) / 2), sqrt((1 + p) / 2)), a stereo
// sound's a balance. A 3D channel's pan level blends that with a constant-power pan by the
// source's azimuth around the listener (straight ahead 0.70710678 each side, hard right (0, 1));
// its spread widens the sound: its two halves (or its two channels) sit a quarter of the spread
// to either side (at 360 degrees a sound ahead fills both sides alone). The
// distance factor (the installed rolloff callback, else the inverse rolloff) and the Doppler
// shift (from both velocities, the system's scale and the channel's level) follow the pan level.
#include <algorithm>
#include <cmath>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
namespace
{
// Speed of sound in units per second (one unit a metre).
constexpr double kSpeedOfSound = 340.0;

// The products are taken in double, so squaring a large float coordinate neither overflows nor
// loses the small terms: 1e30 squared does not fit a float but does fit here.
double Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

bool Finite(const FMOD_VECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What the mix reads of a vector: non-finite values place nothing.
FMOD_VECTOR Sane(const FMOD_VECTOR* v)
{
    // One bad component drops the whole vector: (NaN, 5, 0) reads as (0, 0, 0), not (0, 5, 0). A
    // null pointer reads the same way.
    if (v == nullptr || !Finite(*v))
        return FMOD_VECTOR{0.0f, 0.0f, 0.0f};
    return *v;
}

// Constant-power gains of a pan position p in [-1, 1].
void PanGains(double p, double& left, double& right)
{
    // The clamp keeps both square roots off negative numbers when a caller's sine or sum rounds
    // just past 1. The squares of the two gains add up to 1: p = 0.5 gives 0.5 and 0.866.
    p = std::clamp(p, -1.0, 1.0);
    left = std::sqrt((1.0 - p) * 0.5);
    right = std::sqrt((1.0 + p) * 0.5);
}

// A gain that is not a number would spoil each sample it touches, so it becomes silence instead.
float Gain(double g) { return std::isfinite(g) ? static_cast<float>(g) : 0.0f; }
}

// Works out two 2x2 matrices, indexed [sound channel][speaker], one from the 2D pan and one from
// the position, and mixes them by the pan level. It writes m_Gains, m_DistanceGain and m_Doppler,
// which Channel::Render reads, so callers hold the system's lock.
void SystemImpl::Place(Channel& channel, const SystemImpl& impl, float attenuation)
{
    // A channel without a sound, such as one that plays a unit or one whose stream was taken over,
    // is placed as if it were mono.
    const int soundChannels = channel.m_Sound != nullptr ? channel.m_Sound->m_Channels : 1;
    const double pan = std::isfinite(channel.m_Pan) ? std::clamp(double(channel.m_Pan), -1.0, 1.0) : 0.0;
    double flat[2][2];
    if (soundChannels == 1)
    {
        // Both rows get the same gains. Render reads row 0 alone for a mono sound, so the second
        // row just keeps the matrix fully defined.
        PanGains(pan, flat[0][0], flat[0][1]);
        flat[1][0] = flat[0][0];
        flat[1][1] = flat[0][1];
    }
    else
    {
        // The balance turns down the side the pan moves away from and never feeds one channel into
        // the other speaker: a pan of 0.5 gives left 0.5 and right 1.
        flat[0][0] = pan <= 0.0 ? 1.0 : 1.0 - pan;
        flat[0][1] = 0.0;
        flat[1][0] = 0.0;
        flat[1][1] = pan >= 0.0 ? 1.0 : 1.0 + pan;
    }
    // A 2D channel gets level 0 whatever its stored pan level. The blends below then yield the
    // flat matrix, a distance gain of 1 and a Doppler factor of 1.
    const double level = channel.m_Is3D && std::isfinite(channel.m_PanLevel) ? std::clamp(double(channel.m_PanLevel), 0.0, 1.0) : 0.0;
    double placed[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    double doppler = 1.0;
    if (level > 0.0)
    {
        const FMOD_VECTOR position = Sane(&channel.m_Position3D);
        const FMOD_VECTOR relative = {position.x - impl.listenerPosition.x, position.y - impl.listenerPosition.y,
                                      position.z - impl.listenerPosition.z};
        // The listener's right is up x forward (left-handed, y up, z forward).
        const FMOD_VECTOR& f = impl.listenerForward;
        const FMOD_VECTOR& u = impl.listenerUp;
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0). Nothing is normalised
        // here, so the azimuth is true only if the listener's vectors are perpendicular and of
        // equal, unit length.
        const FMOD_VECTOR right = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
        const double x = Dot(relative, right);
        const double z = Dot(relative, f);
        // A source on top of the listener, or straight above or below, has no direction in the
        // horizontal plane. It counts as straight ahead, so rounding noise cannot swing it from
        // side to side.
        const double azimuth = std::hypot(x, z) > 1e-6 ? std::atan2(x, z) : 0.0;
        const double spread = std::isfinite(channel.m_Spread) ? std::clamp(double(channel.m_Spread), 0.0, 360.0) : 0.0;
        // A quarter of the spread, from degrees to radians: 360 gives pi / 2, and 90 gives pi / 8,
        // or 22.5 degrees to either side.
        const double half = spread * M_PI / 720.0;
        double l0, r0, l1, r1;
        // The sine turns an angle into a pan position, so 30 degrees to the right is 0.5. Front
        // and back fold together: a source directly behind has sine 0 and sounds centred like one
        // ahead.
        PanGains(std::sin(azimuth - half), l0, r0);
        PanGains(std::sin(azimuth + half), l1, r1);
        if (soundChannels == 1)
        {
            // The halves are averaged, not added, so widening does not raise the level. At a
            // spread of 360 with the source ahead they are (1, 0) and (0, 1), which gives 0.5 on
            // each side.
            placed[0][0] = placed[1][0] = half == 0.0 ? l0 : 0.5 * (l0 + l1);
            placed[0][1] = placed[1][1] = half == 0.0 ? r0 : 0.5 * (r0 + r1);
        }
        else
        {
            // The first channel takes the position to the left of the source and the second the
            // one to the right, so at spread 0 both collapse onto the same point.
            placed[0][0] = l0;
            placed[0][1] = r0;
            placed[1][0] = l1;
            placed[1][1] = r1;
        }
        const double distance = std::sqrt(Dot(relative, relative));
        // The velocities are projected on the line between source and listener by dividing by the
        // distance. At no distance there is no such line, and the factor stays 1.
        if (distance > 1e-6)
        {
            const FMOD_VECTOR velocity = Sane(&channel.m_Velocity3D);
            const double scale = double(impl.doppler) * (std::isfinite(channel.m_DopplerLevel) ? channel.m_DopplerLevel : 0.0f);
            // Positive: the source moves away, the listener towards it.
            const double away = Dot(velocity, relative) / distance;
            const double towards = Dot(impl.listenerVelocity, relative) / distance;
            // With a scale of 1, a source leaving at 34 units a second gives 340 / 374 = 0.909,
            // and a listener closing in at 34 gives 374 / 340 = 1.1.
            const double shifted = (kSpeedOfSound + scale * towards) / (kSpeedOfSound + scale * away);
            // A zero divisor, when the scaled speed of approach equals that of sound, gives no
            // finite result and leaves the factor at 1. The clamp keeps the factor above zero, so
            // the direction of play depends on the sign of the channel's frequency alone.
            if (std::isfinite(shifted))
                doppler = std::clamp(shifted, 0.01, 100.0);
        }
    }
    // The rolloff callback may return anything: values above 1 are cut to 1, and a value that is
    // not finite silences the positioned part.
    const double a = std::isfinite(attenuation) ? std::clamp(double(attenuation), 0.0, 1.0) : 0.0;
    // Distance counts only as far as the pan level lets it: level 0.5 with an attenuation of 0.2
    // gives 1 + 0.5 * (0.2 - 1) = 0.6.
    const double distanceGain = 1.0 + level * (a - 1.0);
    for (int input = 0; input < 2; ++input)
    {
        for (int output = 0; output < 2; ++output)
            channel.m_Gains[input][output] = Gain(((1.0 - level) * flat[input][output] + level * placed[input][output]) * distanceGain);
    }
    // Kept apart from the matrix because Render uses it alone for outputs that do not have two
    // channels.
    channel.m_DistanceGain = Gain(distanceGain);
    // The shift is blended towards 1 in the same way: a factor of 1.1 at level 0.5 becomes 1.05.
    channel.m_Doppler = 1.0 + level * (doppler - 1.0);
}

void SystemImpl::UpdatePlacement()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The sends are updated on each call, before the early return, so they do not depend on a
    // placement change.
    UpdateReverbSends();
    if (!placementChanged)
        return;
    // Cleared before the loop: a rolloff callback runs on this thread, can pass the recursive lock
    // and may change a channel, and that change must still be there for the next pass.
    placementChanged = false;
    for (Channel* channel : channels)
    {
        // Channels that have stopped keep their last gains, since Render no longer mixes them.
        if (!channel->m_Playing || channel->m_EndReported)
            continue;
        float attenuation = 1.0f;
        if (channel->m_Is3D)
        {
            const FMOD_VECTOR position = Sane(&channel->m_Position3D);
            const FMOD_VECTOR relative = {position.x - listenerPosition.x, position.y - listenerPosition.y, position.z - listenerPosition.z};
            const float distance = static_cast<float>(std::sqrt(Dot(relative, relative)));
            // A callback replaces the whole curve. The channel's minimum and maximum distance and
            // the system's rolloff are then not applied.
            if (rolloffCallback != nullptr)
                attenuation = rolloffCallback(channel, distance);
            else
            {
                // The inverse rolloff: full up to the minimum distance, no quieter beyond the maximum.
                const float minimum = std::max(channel->m_MinDistance, 0.0f);
                // Raised to the minimum if it lies below it, so the range cannot be inverted.
                const float maximum = std::max(channel->m_MaxDistance, minimum);
                const float d = std::min(distance, maximum);
                // With a minimum of 1, a maximum of 100 and a rolloff of 1, a source 4 units away
                // gets 1 / (1 + 3) = 0.25, and anything past 100 stays at 0.01.
                attenuation = d <= minimum ? 1.0f : minimum / (minimum + rolloff * (d - minimum));
            }
        }
        Place(*channel, *this, attenuation);
    }
}

// ---- channel settings ----

namespace
{
// Setters only store a value and raise this flag, under the system's lock. The gains follow when
// UpdatePlacement next runs, so several changes cost a single pass.
void Changed(System* system) { system->internals()->placementChanged = true; }
}

// A null pointer leaves that vector as it was, though the journal line shows zeros for it. Values
// are stored unfiltered, so get3DAttributes returns them as given, and the placement replaces
// non-finite ones when it reads them.
FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    FMOD_FAULT("Channel::set3DAttributes");
    FMOD_VECTOR zero = {};
    const FMOD_VECTOR& p = position != nullptr ? *position : zero;
    const FMOD_VECTOR& v = velocity != nullptr ? *velocity : zero;
    Journal("set3DAttributes %g %g %g %g %g %g", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
            static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (position != nullptr)
        m_Position3D = *position;
    if (velocity != nullptr)
        m_Velocity3D = *velocity;
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (position != nullptr)
        *position = m_Position3D;
    if (velocity != nullptr)
        *velocity = m_Velocity3D;
    return FMOD_OK;
}

// Cones are taken and kept out of the mix: nothing in the engine gives a source a cone.
FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    FMOD_FAULT("Channel::set3DConeOrientation");
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Journal("set3DConeOrientation %g %g %g", static_cast<double>(orientation->x), static_cast<double>(orientation->y), static_cast<double>(orientation->z));
    return FMOD_OK;
}

// The angles go to the journal and nowhere else, so no channel state changes and no new placement
// is asked for.
FMOD_RESULT Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    FMOD_FAULT("Channel::set3DConeSettings");
    Journal("set3DConeSettings %g %g %g", static_cast<double>(insideAngle), static_cast<double>(outsideAngle), static_cast<double>(outsideVolume));
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    FMOD_FAULT("Channel::set3DDopplerLevel");
    Journal("set3DDopplerLevel %g", static_cast<double>(level));
    // The test must come before the clamp, because std::clamp hands a NaN straight through.
    // Infinities pass the test and end at 0 or 5. A refused call has already left its journal
    // line.
    if (std::isnan(level))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    FMOD_FAULT("Channel::set3DMinMaxDistance");
    Journal("set3DMinMaxDistance %g %g", static_cast<double>(minDistance), static_cast<double>(maxDistance));
    if (std::isnan(minDistance) || std::isnan(maxDistance))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_MinDistance = std::max(minDistance, 0.0f);
    // Compared with the minimum just stored, not the raw argument, so the order of these two lines
    // matters: (10, 3) is kept as (10, 10) and (-5, -2) as (0, 0).
    m_MaxDistance = std::max(maxDistance, m_MinDistance);
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return FMOD_OK;
}

// 0 leaves the channel to its 2D pan, 1 to its position. The level is stored for a 2D channel too,
// but Place ignores it there.
FMOD_RESULT Channel::set3DPanLevel(float level)
{
    FMOD_FAULT("Channel::set3DPanLevel");
    Journal("set3DPanLevel %g", static_cast<double>(level));
    if (std::isnan(level))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_PanLevel = std::clamp(level, 0.0f, 1.0f);
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DPanLevel(float* level)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *level = m_PanLevel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    FMOD_FAULT("Channel::set3DSpread");
    Journal("set3DSpread %g", static_cast<double>(angle));
    if (std::isnan(angle))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Kept in degrees; Place converts it to an angle for each half.
    m_Spread = std::clamp(angle, 0.0f, 360.0f);
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DSpread(float* angle)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *angle = m_Spread;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    FMOD_FAULT("Channel::setPan");
    Journal("setPan %g", static_cast<double>(pan));
    if (std::isnan(pan))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // On a 3D channel this pan still counts, weighted by one minus the pan level.
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    Changed(m_System);
    return FMOD_OK;
}

FMOD_RESULT Channel::getPan(float* pan)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *pan = m_Pan;
    return FMOD_OK;
}

// ---- the listener ----

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up)
{
    FMOD_FAULT("System::set3DListenerAttributes");
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl& impl = *m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    if (position != nullptr)
        impl.listenerPosition = Sane(position);
    if (velocity != nullptr)
        impl.listenerVelocity = Sane(velocity);
    // A non-finite forward vector becomes zero. Both horizontal components in Place are then zero,
    // and each source is heard as straight ahead.
    if (forward != nullptr)
        impl.listenerForward = Sane(forward);
    if (up != nullptr)
        impl.listenerUp = Sane(up);
    impl.placementChanged = true;
    return FMOD_OK;
}

// Returns the filtered vectors, which can differ from those passed in. Each output pointer may be
// null.
FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity, FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl& impl = *m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    if (position != nullptr)
        *position = impl.listenerPosition;
    if (velocity != nullptr)
        *velocity = impl.listenerVelocity;
    if (forward != nullptr)
        *forward = impl.listenerForward;
    if (up != nullptr)
        *up = impl.listenerUp;
    return FMOD_OK;
}
}
