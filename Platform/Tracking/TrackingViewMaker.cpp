/*
 * Draws flat grey pictures into a camera frame by warping each one through a plane-to-image
 * homography. MakeView builds that homography from the intrinsics, the pose and the picture's
 * scaling, and DrawPicture then warps a suitable level of the PicturePyramid into the view.
 * Targets are painted in list order with no depth test, so a later one covers an earlier one. Blur
 * comes next and noise last, so the noise is not smoothed. Posters and noise both take their
 * random values from Xorshift32, so equal seeds repeat them exactly.
 */
#include "Platform/Tracking/TrackingViewMaker.h"

#include <algorithm>
#include <cmath>

#include "Platform/Tracking/TrackingOpenCV.h"

namespace tk
{
// The first level shares the caller's pixels instead of copying them, so they must outlive the
// pyramid. Halving ends at six levels or once a side is under 32: 100 x 40 gives 50 x 20 and stops
// there.
std::vector<cv::Mat> PicturePyramid(const cv::Mat& picture)
{
    std::vector<cv::Mat> pyramid{picture};
    while (pyramid.size() < 6 && pyramid.back().cols >= 32 && pyramid.back().rows >= 32)
    {
        cv::Mat half;
        cv::pyrDown(pyramid.back(), half);
        pyramid.push_back(half);
    }
    return pyramid;
}

// `homography` maps pixels of level 0 to pixels of `into`; whatever the picture does not cover
// keeps its old value.
void DrawPicture(const std::vector<cv::Mat>& pyramid, const cv::Matx33d& homography, cv::Mat& into)
{
    if (pyramid.empty() || pyramid[0].empty())
        return;
    // The scale at the picture's centre: the square root of the homography's local area change.
    const double cx = 0.5 * pyramid[0].cols, cy = 0.5 * pyramid[0].rows;
    const cv::Vec3d c = homography * cv::Vec3d(cx, cy, 1.0);
    const double w = c[2];
    // The four partial derivatives of x = c[0] / w and y = c[1] / w at the centre, by the quotient
    // rule.
    const double j00 = (homography(0, 0) * w - c[0] * homography(2, 0)) / (w * w), j01 = (homography(0, 1) * w - c[0] * homography(2, 1)) / (w * w);
    const double j10 = (homography(1, 0) * w - c[1] * homography(2, 0)) / (w * w), j11 = (homography(1, 1) * w - c[1] * homography(2, 1)) / (w * w);
    const double scale = std::sqrt(std::fabs(j00 * j11 - j01 * j10));
    size_t level = 0;
    // Steps down while drawing from the next halving would enlarge it by at most 1.41. With scale
    // 0.3 the products are 0.6, 1.2 and 2.4, so level 2 is taken and drawn at 1.2. This keeps a
    // strongly shrunk picture from aliasing; a scale that is zero or not finite keeps the full
    // picture.
    if (std::isfinite(scale) && scale > 0.0)
        while (level + 1 < pyramid.size() && scale * static_cast<double>(1u << (level + 1)) <= 1.41)
            ++level;
    // A halving's pixel i holds what the picture has about pixel 2i.
    const double f = static_cast<double>(1u << level);
    const cv::Mat& picture = pyramid[level];
    cv::Matx33d fromLevel = homography * cv::Matx33d(f, 0.0, 0.0, 0.0, f, 0.0, 0.0, 0.0, 1.0);
    // Only the destination pixels whose centres fall on the picture's area, the squares about
    // its pixels: the nearest picture pixel of each is inside it. Within that outline the
    // samples reach half a pixel past the edge, where the edge is repeated.
    cv::Rect area(0, 0, into.cols, into.rows);
    std::vector<cv::Point2f> outline;
    bool inFront = true;
    for (const cv::Point2d corner : {cv::Point2d(-0.5, -0.5), cv::Point2d(picture.cols - 0.5, -0.5), cv::Point2d(-0.5, picture.rows - 0.5),
                                     cv::Point2d(picture.cols - 0.5, picture.rows - 0.5)})
    {
        const cv::Vec3d p = fromLevel * cv::Vec3d(corner.x, corner.y, 1.0);
        // Once one corner fails, the flag stays false and the outline is incomplete, so it is used
        // only when all four passed.
        inFront = inFront && p[2] > 1e-9;
        if (inFront)
            outline.emplace_back(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    // Without a usable outline the area stays the whole frame, and the mask alone decides what is
    // drawn.
    if (inFront)
    {
        float left = outline[0].x, right = left, top = outline[0].y, bottom = top;
        for (const cv::Point2f& p : outline)
            left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        // Written as a negation so that NaN is rejected too; it also keeps the casts to int below
        // within range.
        if (!(left > -1e6f && right < 1e6f && top > -1e6f && bottom < 1e6f))
            return;
        // One pixel of margin on each side, the right and bottom ends being exclusive: left 10.3
        // and right 20.6 give columns 9 to 22. The intersection then clips this to the frame.
        area &= cv::Rect(cv::Point(static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(top)) - 1),
                         cv::Point(static_cast<int>(std::ceil(right)) + 2, static_cast<int>(std::ceil(bottom)) + 2));
    }
    if (area.empty())
        return;
    // Moves the origin to the area's corner, because the warps below write into an image of the
    // area's size only.
    fromLevel = cv::Matx33d(1.0, 0.0, -area.x, 0.0, 1.0, -area.y, 0.0, 0.0, 1.0) * fromLevel;
    cv::Mat drawn, covered;
    cv::warpPerspective(picture, drawn, cv::Mat(fromLevel), area.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // The same warp of an all-255 picture gives the mask. Nearest sampling keeps it at 0 or 255,
    // with no half-covered values at the edge.
    cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), covered, cv::Mat(fromLevel), area.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    // A header onto the frame's own pixels, so the masked copy lands in `into`.
    cv::Mat target = into(area);
    drawn.copyTo(target, covered);
}

Intrinsics DefaultIntrinsics(int width, int height)
{
    Intrinsics k;
    // Half the height over the tangent of half the field of view: a height of 640 gives 320 /
    // 0.577, about 554. The width moves only cx.
    k.fy = 0.5 * height / std::tan(30.0 * M_PI / 180.0);
    k.fx = k.fy;
    k.cx = 0.5 * width;
    k.cy = 0.5 * height;
    return k;
}

uint32_t Xorshift32(uint32_t& state)
{
    // The order of the three shifts fixes the sequence: state 1 becomes 270369.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

TargetImage MakeRectanglePoster(const std::string& name, float width, int imageWidth, int imageHeight, int rectangles, uint32_t seed)
{
    TargetImage poster;
    poster.name = name;
    poster.width = width;
    poster.imageWidth = imageWidth;
    poster.imageHeight = imageHeight;
    // Returns before the remainders by width and height below, which would divide by zero.
    if (imageWidth <= 0 || imageHeight <= 0)
        return poster;
    poster.pixels.assign(static_cast<size_t>(imageWidth) * imageHeight, 128);
    uint32_t state = seed != 0 ? seed : 1;
    const uint32_t w = static_cast<uint32_t>(imageWidth), h = static_cast<uint32_t>(imageHeight);
    for (int i = 0; i < rectangles; ++i)
    {
        // The five draws must keep their order, or every seed yields another poster. A width of
        // 100 gives rectangles 4 to 28 wide before clipping.
        const uint32_t left = Xorshift32(state) % w;
        const uint32_t top = Xorshift32(state) % h;
        const uint32_t rw = 4 + Xorshift32(state) % (w / 4 > 0 ? w / 4 : 1);
        const uint32_t rh = 4 + Xorshift32(state) % (h / 4 > 0 ? h / 4 : 1);
        const uint8_t grey = static_cast<uint8_t>(Xorshift32(state) % 256);
        for (uint32_t y = top; y < top + rh && y < h; ++y)
            for (uint32_t x = left; x < left + rw && x < w; ++x)
                poster.pixels[static_cast<size_t>(y) * w + x] = grey;
    }
    return poster;
}

std::vector<uint8_t> MakeView(const ViewSettings& settings, const std::vector<ViewTarget>& targets)
{
    UseOneThread();
    if (settings.width <= 0 || settings.height <= 0)
        return {};
    const Intrinsics k = settings.intrinsics.fx > 0.0 ? settings.intrinsics : DefaultIntrinsics(settings.width, settings.height);
    cv::Mat view(settings.height, settings.width, CV_8U, cv::Scalar(settings.background));
    const cv::Matx33d camera(k.fx, 0.0, k.cx, 0.0, k.fy, k.cy, 0.0, 0.0, 1.0);
    for (const ViewTarget& item : targets)
    {
        const TargetImage* t = item.target;
        // The pixel count must match the size, because `source` below wraps the buffer without a
        // copy and would otherwise be read past its end.
        if (t == nullptr || t->imageWidth <= 0 || t->imageHeight <= 0 || t->pixels.size() != static_cast<size_t>(t->imageWidth) * t->imageHeight)
            continue;
        cv::Matx33d rotation;
        cv::Rodrigues(cv::Vec3d(item.pose.rotation[0], item.pose.rotation[1], item.pose.rotation[2]), rotation);
        const cv::Vec3d translation(item.pose.translation[0], item.pose.translation[1], item.pose.translation[2]);
        const cv::Matx33d picture = PictureToTarget(*t);
        // A target behind the camera, even in part, would fold through infinity.
        bool inFront = true;
        for (const cv::Point2d corner : {cv::Point2d(0, 0), cv::Point2d(t->imageWidth, 0), cv::Point2d(0, t->imageHeight), cv::Point2d(t->imageWidth, t->imageHeight)})
        {
            // Pixel centres lie on whole numbers, so the picture's edges are half a pixel outside
            // the first and last centres.
            const cv::Vec3d onTarget = picture * cv::Vec3d(corner.x - 0.5, corner.y - 0.5, 1.0);
            const cv::Vec3d inCamera = rotation * cv::Vec3d(onTarget[0], onTarget[1], 0.0) + translation;
            inFront = inFront && inCamera[2] > 1e-6;
        }
        if (!inFront)
            continue;
        // Points of the target have z = 0, so the rotation's third column drops out and the
        // translation takes its place: a 3 x 3 matrix acting on (x, y, 1).
        const cv::Matx33d plane(rotation(0, 0), rotation(0, 1), translation[0], rotation(1, 0), rotation(1, 1), translation[1], rotation(2, 0), rotation(2, 1),
                                translation[2]);
        const cv::Matx33d homography = camera * plane * picture;
        const cv::Mat source(t->imageHeight, t->imageWidth, CV_8U, const_cast<uint8_t*>(t->pixels.data()));
        DrawPicture(PicturePyramid(source), homography, view);
    }
    if (settings.blur > 0.0)
        cv::GaussianBlur(view, view, cv::Size(0, 0), settings.blur);
    std::vector<uint8_t> pixels(view.datastart, view.dataend);
    if (settings.noise > 0)
    {
        uint32_t state = settings.seed != 0 ? settings.seed : 1;
        // Noise 3 gives a span of 7: remainders 0 to 6, less 3, are -3 to +3. The sum is clamped
        // so it cannot wrap around a byte.
        const uint32_t span = 2 * static_cast<uint32_t>(settings.noise) + 1;
        for (uint8_t& p : pixels)
        {
            const int v = static_cast<int>(p) + static_cast<int>(Xorshift32(state) % span) - settings.noise;
            p = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    return pixels;
}
}
