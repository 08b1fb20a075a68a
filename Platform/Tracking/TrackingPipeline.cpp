/*
 * Finds flat pictures in grey frames and follows them from one frame to the next. Process first
 * runs Track, which carries the last frame's points forward by optical flow, then Detect, which
 * matches ORB features for the targets Track did not hold. Both pass point pairs to Locate, which
 * fits a homography, sharpens it with Refine and derives the pose. The points Locate keeps in a
 * target, together with m_Previous, are what the next Track starts from, so frames must come in
 * order and one at a time.
 */
#include "Platform/Tracking/TrackingPipeline.h"

#include <mutex>

namespace tk
{
namespace
{
constexpr int kFrameFeatures = 1500;
constexpr int kFrameLevels = 8;
// Each level shrinks the picture by 1.2, so 12 levels reach 1.2^11, about 7.4 times smaller,
// against about 3.6 times for the frame's 8. This lets a large picture match a small view of it.
constexpr int kTargetLevels = 12;
constexpr float kRatio = 0.8f;
// Pixels. It bounds both the first fit's error and how far Refine lets a point move.
constexpr double kReprojection = 3.0;
// Lucas-Kanade: a point whose window differs from where it was by more than this mean grey
// difference has lost what it followed (a cut-away frame leaves flat noise under it).
constexpr float kMaxFlowError = 24.0f;
// The alignment against the target's picture: its window, how far around the target's outline
// the picture is drawn, its passes and the fit it ends with.
constexpr int kRefineWindow = 15;
// A 15-pixel window reaches 7 pixels from its centre, so with 12 a point on the outline still has
// its whole window inside the drawn area, unless the frame's edge cuts it.
constexpr int kRefineMargin = 12;
constexpr int kRefinePasses = 2;
constexpr double kRefinedReprojection = 1.0;

// Targets and frames share all settings but the counts, which keeps their descriptors comparable.
// Two points per comparison (the 2 before the score type) is what makes the plain Hamming distance
// the right one.
cv::Ptr<cv::ORB> MakeOrb(int features, int levels)
{
    return cv::ORB::create(features, 1.2f, levels, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 20);
}

// A RANSAC homography over the pairs and the pairs it keeps; empty when fewer than the least
// number of inliers remain.
cv::Mat FitHomography(const std::vector<cv::Point2f>& onTarget, const std::vector<cv::Point2f>& inFrame, double threshold, std::vector<cv::Point2f>& keptTarget,
                      std::vector<cv::Point2f>& keptFrame)
{
    // Cleared before the input is read, so the kept lists must not be the input lists.
    keptTarget.clear();
    keptFrame.clear();
    if (onTarget.size() < static_cast<size_t>(kMinInliers))
        return cv::Mat();
    std::vector<uint8_t> inliers;
    cv::Mat homography = cv::findHomography(onTarget, inFrame, cv::RANSAC, threshold, inliers, 2000, 0.995);
    if (homography.empty())
        return homography;
    for (size_t i = 0; i < inliers.size(); ++i)
    {
        if (inliers[i] != 0)
        {
            keptTarget.push_back(onTarget[i]);
            keptFrame.push_back(inFrame[i]);
        }
    }
    // On this failure the kept lists may still hold pairs; callers go by the empty matrix.
    return keptTarget.size() >= static_cast<size_t>(kMinInliers) ? homography : cv::Mat();
}

// Takes the cross product of each two successive edges; all must be positive. Corners (0,0),
// (1,0), (1,1) give 1 * 1 - 0 * 0 = 1, and the mirrored order gives -1. Three corners in a line
// give 0 and are refused, as are values that are not finite.
bool Convex(const std::vector<cv::Point2f>& corners)
{
    double sign = 0.0;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const cv::Point2f a = corners[i], b = corners[(i + 1) % corners.size()], c = corners[(i + 2) % corners.size()];
        const double cross = static_cast<double>(b.x - a.x) * (c.y - b.y) - static_cast<double>(b.y - a.y) * (c.x - b.x);
        if (!std::isfinite(cross) || cross == 0.0 || (sign != 0.0 && (cross > 0.0) != (sign > 0.0)))
            return false;
        sign = cross;
    }
    // Clockwise on screen (y down) as on the target: a mirrored outline is no view of it.
    return sign > 0.0;
}
}

void UseOneThread()
{
    static std::once_flag once;
    std::call_once(once, [] { cv::setNumThreads(1); });
}

std::shared_ptr<const TargetFeatures> ComputeTargetFeatures(const TargetImage& target)
{
    UseOneThread();
    auto features = std::make_shared<TargetFeatures>();
    features->name = target.name;
    features->width = target.width;
    features->height = target.Height();
    // A picture that does not fit its sizes yields features without descriptors, which Detect
    // passes over.
    if (target.imageWidth <= 0 || target.imageHeight <= 0 || target.pixels.size() != static_cast<size_t>(target.imageWidth) * target.imageHeight)
        return features;
    const cv::Mat image(target.imageHeight, target.imageWidth, CV_8U, const_cast<uint8_t*>(target.pixels.data()));
    std::vector<cv::KeyPoint> keypoints;
    MakeOrb(kTargetFeatures, kTargetLevels)->detectAndCompute(image, cv::noArray(), keypoints, features->descriptors);
    const cv::Matx33d toTarget = PictureToTarget(target);
    // `image` only borrows the target's pixels, while the pyramid lives on in the features, hence
    // the clone.
    features->picture = PicturePyramid(image.clone());
    features->pictureToTarget = toTarget;
    features->points.reserve(keypoints.size());
    for (const cv::KeyPoint& k : keypoints)
    {
        // Point i belongs to descriptor row i; Detect relies on that order. For a picture 100
        // pixels and 2 units wide, a pixel is 0.02 units, so x = 0 maps to 0.01 - 1 = -0.99 and x
        // = 99 to 0.99.
        const cv::Vec3d p = toTarget * cv::Vec3d(k.pt.x, k.pt.y, 1.0);
        features->points.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]));
    }
    return features;
}

Pipeline::Pipeline() : m_FrameOrb(MakeOrb(kFrameFeatures, kFrameLevels)), m_Matcher(cv::NORM_HAMMING) { UseOneThread(); }

// Targets are only ever appended, so an index once given stays valid.
int Pipeline::AddTarget(std::shared_ptr<const TargetFeatures> features, int dataSet)
{
    Target target;
    target.features = std::move(features);
    target.dataSet = dataSet;
    m_Targets.push_back(std::move(target));
    return static_cast<int>(m_Targets.size()) - 1;
}

// Keeps the targets and the intrinsics. Without a previous frame the next Track has nothing to
// follow, and detection starts afresh.
void Pipeline::Reset()
{
    for (Target& t : m_Targets)
    {
        t.status = kStatusUnknown;
        t.onTarget.clear();
        t.inFrame.clear();
    }
    m_Previous.release();
}

// The index must be in range; it is not checked here.
bool Pipeline::PoseOf(int index, Pose& pose) const
{
    const Target& t = m_Targets[index];
    if (t.status != kStatusDetected && t.status != kStatusTracked)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        pose.rotation[i] = t.rotation[i];
        pose.translation[i] = t.translation[i];
    }
    return true;
}

// Draws the target's picture into a copy of the frame through the homography and follows each
// point from there into the frame: the keypoints' whole-pixel positions and the frame-to-frame
// flow's small errors give way to where the frame shows the target. The outside of the picture
// is the frame's own, so points near its edge are not pulled by a made-up border.
bool Pipeline::Refine(const Target& target, const cv::Mat& grey, cv::Mat& homography, std::vector<cv::Point2f>& onTarget, std::vector<cv::Point2f>& inFrame)
{
    const TargetFeatures& f = *target.features;
    const float hw = 0.5f * f.width, hh = 0.5f * f.height;
    std::vector<cv::Point2f> corners{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}}, seen;
    cv::perspectiveTransform(corners, seen, homography);
    const cv::Rect frame(0, 0, grey.cols, grey.rows);
    // Grows the outline's box by the margin on each side, then clips it to the frame: a 200 x 150
    // box at (100, 50) becomes 224 x 174 at (88, 38). A box wholly outside the frame ends up empty
    // and fails the next test.
    const cv::Rect area = (cv::boundingRect(seen) + cv::Size(2 * kRefineMargin, 2 * kRefineMargin) - cv::Point(kRefineMargin, kRefineMargin)) & frame;
    if (area.width < 8 || area.height < 8)
        return false;
    const cv::Matx33d shift(1.0, 0.0, -area.x, 0.0, 1.0, -area.y, 0.0, 0.0, 1.0);
    // Read from the right: picture pixels to the target's plane, to the frame, to the cut-out
    // area.
    const cv::Matx33d toArea = shift * cv::Matx33d(homography) * f.pictureToTarget;
    // Cloned because the drawing must not change the frame itself.
    cv::Mat predicted = grey(area).clone();
    DrawPicture(f.picture, toArea, predicted);
    std::vector<cv::Point2f> from, to;
    cv::perspectiveTransform(onTarget, from, cv::Mat(shift * cv::Matx33d(homography)));
    std::vector<uint8_t> found;
    std::vector<float> error;
    // Two pyramid levels suffice, since the drawn picture should already lie within a few pixels
    // of the real one.
    cv::calcOpticalFlowPyrLK(predicted, grey(area), from, to, found, error, cv::Size(kRefineWindow, kRefineWindow), 1,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.003));
    std::vector<cv::Point2f> keptTarget, keptFrame;
    const cv::Rect2f inside(0.0f, 0.0f, static_cast<float>(area.width), static_cast<float>(area.height));
    for (size_t i = 0; i < from.size(); ++i)
    {
        // The last test drops a point that moved more than 3 pixels: the prediction was closer
        // than that, so it has latched onto something else.
        if (found[i] != 0 && error[i] <= kMaxFlowError && inside.contains(to[i]) && cv::norm(to[i] - from[i]) <= kReprojection)
        {
            keptTarget.push_back(onTarget[i]);
            keptFrame.push_back(to[i] + cv::Point2f(static_cast<float>(area.x), static_cast<float>(area.y)));
        }
    }
    // Overwrites the caller's lists, even when the fit fails; the homography changes only on
    // success.
    cv::Mat refined = FitHomography(keptTarget, keptFrame, kRefinedReprojection, onTarget, inFrame);
    if (refined.empty())
        return false;
    homography = refined;
    return true;
}

// The homography from the target's plane over the pairs; on success the target keeps the inliers
// and its pose.
bool Pipeline::Locate(const cv::Mat& grey, Target& target, const std::vector<cv::Point2f>& onTarget, const std::vector<cv::Point2f>& inFrame,
                      const cv::Matx33d& camera)
{
    std::vector<cv::Point2f> keptTarget, keptFrame;
    cv::Mat homography = FitHomography(onTarget, inFrame, kReprojection, keptTarget, keptFrame);
    if (homography.empty())
        return false;
    const float hw = 0.5f * target.features->width, hh = 0.5f * target.features->height;
    const std::vector<cv::Point2f> corners{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::vector<cv::Point2f> seen;
    cv::perspectiveTransform(corners, seen, homography);
    // Checked before refining, since a folded or mirrored outline gives no sensible picture to
    // draw.
    if (!Convex(seen))
        return false;
    // Each pass starts from the homography and inliers of the one before, so points can drop out
    // but never come back.
    for (int pass = 0; pass < kRefinePasses; ++pass)
        if (!Refine(target, grey, homography, keptTarget, keptFrame))
            return false;
    cv::perspectiveTransform(corners, seen, homography);
    if (!Convex(seen))
        return false;
    // The pose comes from the four corners as the homography places them, not from the single
    // points, whose errors the fit has already evened out. All have z 0, and the IPPE solver needs
    // such coplanar points.
    std::vector<cv::Point3f> object;
    for (const cv::Point2f& c : corners)
        object.emplace_back(c.x, c.y, 0.0f);
    cv::Mat rotation, translation;
    if (!cv::solvePnP(object, seen, camera, cv::noArray(), rotation, translation, false, cv::SOLVEPNP_IPPE))
        return false;
    cv::solvePnPRefineLM(object, seen, camera, cv::noArray(), rotation, translation);
    const cv::Vec3d r(rotation), t(translation);
    // The target must lie in front of the camera. Writing the test as a negation also refuses NaN,
    // and the sum stops being finite as soon as one of its terms does.
    if (!(t[2] > 0.0) || !std::isfinite(r[0] + r[1] + r[2] + t[0] + t[1]))
        return false;
    // Nothing in the target changes before this point, so a failed attempt leaves its old points
    // and pose as they were; the callers set the status.
    target.rotation = r;
    target.translation = t;
    target.onTarget = std::move(keptTarget);
    target.inFrame = std::move(keptFrame);
    return true;
}

void Pipeline::Track(const cv::Mat& grey, const cv::Matx33d& camera)
{
    std::vector<cv::Point2f> from;
    // All followed targets share one flow call, so the frame pyramids are built once instead of
    // per target.
    for (const Target& t : m_Targets)
        if (t.status == kStatusDetected || t.status == kStatusTracked)
            from.insert(from.end(), t.inFrame.begin(), t.inFrame.end());
    if (from.empty() || m_Previous.empty())
        return;
    std::vector<cv::Point2f> to;
    std::vector<uint8_t> found;
    std::vector<float> error;
    // Level 3 is halved three times, so a motion of 8 pixels is 1 pixel there; that is how quick
    // movements are caught.
    cv::calcOpticalFlowPyrLK(m_Previous, grey, from, to, found, error, cv::Size(21, 21), 3,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01));
    const cv::Rect2f inside(0.0f, 0.0f, static_cast<float>(grey.cols), static_cast<float>(grey.rows));
    // Walks the joined list in step with the targets. If the first has 20 points, the second's
    // begin at 20, so both loops must pick the same targets in the same order, and `next` must
    // advance for rejected points too.
    size_t next = 0;
    for (Target& t : m_Targets)
    {
        if (t.status != kStatusDetected && t.status != kStatusTracked)
            continue;
        std::vector<cv::Point2f> onTarget, inFrame;
        for (size_t i = 0; i < t.inFrame.size(); ++i, ++next)
        {
            if (found[next] != 0 && error[next] <= kMaxFlowError && inside.contains(to[next]))
            {
                onTarget.push_back(t.onTarget[i]);
                inFrame.push_back(to[next]);
            }
        }
        if (Locate(grey, t, onTarget, inFrame, camera))
            t.status = kStatusTracked;
        else
        {
            // A lost target is tried again by Detect within the same frame.
            t.status = kStatusNotFound;
            t.onTarget.clear();
            t.inFrame.clear();
        }
    }
}

void Pipeline::Detect(const cv::Mat& grey, const cv::Matx33d& camera)
{
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    m_FrameOrb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
    for (Target& t : m_Targets)
    {
        if (t.status == kStatusTracked)
            continue;
        // Set first, so that every way out below without a find leaves the target as not found.
        t.status = kStatusNotFound;
        // The ratio test needs two neighbours for each descriptor, hence at least two in the
        // frame.
        if (descriptors.rows < 2 || t.features->descriptors.rows == 0)
            continue;
        std::vector<std::vector<cv::DMatch>> matches;
        m_Matcher.knnMatch(t.features->descriptors, descriptors, matches, 2);
        std::vector<cv::Point2f> onTarget, inFrame;
        for (const std::vector<cv::DMatch>& m : matches)
        {
            // Keeps a match only when it is clearly better than the runner-up: distances 40 and 60
            // pass (40 < 48), 40 and 48 do not (40 > 38.4). Repeated patterns are dropped this
            // way.
            if (m.size() == 2 && m[0].distance < kRatio * m[1].distance)
            {
                // The target's descriptors were the query and the frame's the train set, so the
                // two indices must not be swapped.
                onTarget.push_back(t.features->points[static_cast<size_t>(m[0].queryIdx)]);
                inFrame.push_back(keypoints[static_cast<size_t>(m[0].trainIdx)].pt);
            }
        }
        if (Locate(grey, t, onTarget, inFrame, camera))
            t.status = kStatusDetected;
    }
}

void Pipeline::Process(const cv::Mat& grey)
{
    UseOneThread();
    // Defaults are worked out for each frame, so they follow a change of frame size.
    const Intrinsics k = m_Intrinsics.fx > 0.0 ? m_Intrinsics : DefaultIntrinsics(grey.cols, grey.rows);
    const cv::Matx33d camera(k.fx, 0.0, k.cx, 0.0, k.fy, k.cy, 0.0, 0.0, 1.0);
    // Points of a frame of another size mean nothing in this one.
    if (!m_Previous.empty() && m_Previous.size() != grey.size())
        m_Previous.release();
    // With no frame to follow from, Track returns at once. A target still marked tracked would
    // then be skipped by Detect and go on reporting its old pose.
    if (m_Previous.empty())
        for (Target& t : m_Targets)
            if (t.status == kStatusDetected || t.status == kStatusTracked)
                t.status = kStatusNotFound;
    Track(grey, camera);
    bool detect = false;
    for (const Target& t : m_Targets)
        detect = detect || t.status != kStatusTracked;
    // One target that is not tracked is enough to search the whole frame; when all are held, or
    // there are none, that cost is saved.
    if (detect)
        Detect(grey, camera);
    // A real copy, because `grey` may only wrap pixels that belong to the caller. It comes last,
    // as Track needs the previous frame until then.
    grey.copyTo(m_Previous);
}
}
