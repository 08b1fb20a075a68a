#pragma once

// The tracking layer's own use of OpenCV (only its sources include this).

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "Platform/Tracking/TrackingDataSet.h"

namespace tk
{
// OpenCV's loops run on the calling thread only, so results never depend on a pool's timing.
void UseOneThread();

// From a target picture's pixel coordinates (pixel centres at whole numbers) to the target's
// plane in target units, centred on the picture.
inline cv::Matx33d PictureToTarget(const TargetImage& target)
{
    const double s = static_cast<double>(target.width) / target.imageWidth;
    const double halfWidth = 0.5 * target.width, halfHeight = 0.5 * target.Height();
    return cv::Matx33d(s, 0.0, 0.5 * s - halfWidth, 0.0, s, 0.5 * s - halfHeight, 0.0, 0.0, 1.0);
}

// A picture and its halvings (cv::pyrDown), for drawing it smaller without aliasing.
std::vector<cv::Mat> PicturePyramid(const cv::Mat& picture);

// Draws the picture through `homography` (picture pixels to `into`'s pixels, pixel centres at
// whole numbers) over what `into` holds, from the halving whose pixels come nearest the
// destination's.
void DrawPicture(const std::vector<cv::Mat>& pyramid, const cv::Matx33d& homography, cv::Mat& into);
}
