#pragma once

class ImageReference;

// Filtered resample of source into destination at destination's size (Mitchell when shrinking,
// cubic B-spline when enlarging), through an intermediate format the resampler reads. False when
// the formats offer no intermediate format or the resampler refuses; the destination is then unchanged.
bool ResampleImageFiltered(const ImageReference& source, const ImageReference& destination);
