#pragma once

// The tracker's work on one grey frame (the layer's own header: it names OpenCV's types).
//   Detection, while a target is not tracked: ORB features of the frame, each target's
//   descriptors matched to them (Hamming, two nearest, ratio 0.8), a RANSAC homography (3 px)
//   from the target's plane; 15 inliers or more and a convex, upright outline: detected (2).
//   Tracking, from the next frame on: the last inliers followed by pyramidal Lucas-Kanade, a
//   new homography over them; under 15 left: not found (1), and detection is tried again at once.
//   Either homography is then refined against the target's picture: the picture drawn into the
//   frame through it, each point followed from there into the frame (Lucas-Kanade again) and
//   the homography fitted anew, so the points sit on what the frame shows of the target to a
//   fraction of a pixel and tracking does not drift.
//   The pose, in both cases: the target's corners through the homography, solvePnP (IPPE) then
//   refined by Levenberg-Marquardt.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Tracking/TrackingOpenCV.h"
#include "Platform/Tracking/TrackingViewMaker.h"

namespace tk
{
constexpr int kTargetFeatures = 1000;
constexpr int kMinInliers = 15;

enum Status
{
    kStatusUnknown = 0,   // no frame yet
    kStatusNotFound = 1,
    kStatusDetected = 2,  // found afresh in this frame
    kStatusTracked = 3,   // followed from the frame before
};

// A target's features, computed once when its data set loads.
struct TargetFeatures
{
    std::string name;
    float width = 0.0f, height = 0.0f;
    std::vector<cv::Point2f> points;  // the keypoints on the target's plane, target units
    cv::Mat descriptors;
    std::vector<cv::Mat> picture;     // grey and its halvings, for the alignment of the points found
    cv::Matx33d pictureToTarget;
};

std::shared_ptr<const TargetFeatures> ComputeTargetFeatures(const TargetImage& target);

class Pipeline
{
public:
    Pipeline();

    // Its index; every target starts unknown.
    int AddTarget(std::shared_ptr<const TargetFeatures> features, int dataSet);
    int TargetCount() const { return static_cast<int>(m_Targets.size()); }
    const TargetFeatures& Features(int index) const { return *m_Targets[index].features; }
    int DataSetOf(int index) const { return m_Targets[index].dataSet; }

    // fx 0: the default for each frame's size.
    void SetIntrinsics(const Intrinsics& intrinsics) { m_Intrinsics = intrinsics; }
    void Process(const cv::Mat& grey);
    // Every target back to unknown, the last frame forgotten.
    void Reset();

    int StatusOf(int index) const { return m_Targets[index].status; }
    // False unless the target was found in the last frame.
    bool PoseOf(int index, Pose& pose) const;

private:
    struct Target
    {
        std::shared_ptr<const TargetFeatures> features;
        int dataSet = 0;
        int status = kStatusUnknown;
        std::vector<cv::Point2f> onTarget;  // the points followed, on the target's plane
        std::vector<cv::Point2f> inFrame;   // and where the last frame had them
        cv::Vec3d rotation, translation;
    };

    bool Refine(const Target& target, const cv::Mat& grey, cv::Mat& homography, std::vector<cv::Point2f>& onTarget, std::vector<cv::Point2f>& inFrame);
    bool Locate(const cv::Mat& grey, Target& target, const std::vector<cv::Point2f>& onTarget, const std::vector<cv::Point2f>& inFrame, const cv::Matx33d& camera);
    void Track(const cv::Mat& grey, const cv::Matx33d& camera);
    void Detect(const cv::Mat& grey, const cv::Matx33d& camera);

    std::vector<Target> m_Targets;
    Intrinsics m_Intrinsics;
    cv::Mat m_Previous;
    cv::Ptr<cv::ORB> m_FrameOrb;
    cv::BFMatcher m_Matcher;
};
}
