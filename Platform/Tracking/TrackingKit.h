#pragma once

// The tracking kit's C entry points, which the kit's managed layer reaches by name in the process
// image. A tracker follows the targets of the data sets added to it through the frames handed to
// it: each frame goes to the tracker's own thread "TrackingKit" and the call waits for its
// results, so a run gives the same results whatever the threads' timing.
//
// Statuses: 0 unknown (no frame yet), 1 not found, 2 detected (found afresh in this frame),
// 3 tracked (followed from the frame before). Poses are in camera axes (x right, y down,
// z forward) and target units: rotation as axis times angle (radians), then translation, of the
// target's plane (its centre at the origin, x along its picture's rows, y down its columns).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tk_dataset tk_dataset;
typedef struct tk_tracker tk_tracker;

// A data set file ("<name>.tkds"), its targets' features computed here. Null on failure, with
// the reason in `error` (at most `capacity` bytes with the terminating zero) when it is given.
// Its name is the file's, without folders and the ".tkds" ending.
tk_dataset* tk_dataset_load(const char* path, char* error, int capacity);
// The same from bytes in memory, under the given name.
tk_dataset* tk_dataset_load_memory(const char* name, const void* bytes, size_t size, char* error, int capacity);
void tk_dataset_release(tk_dataset* dataset);
const char* tk_dataset_name(const tk_dataset* dataset);
int tk_dataset_target_count(const tk_dataset* dataset);
// Null, or 0, for an index outside the set.
const char* tk_dataset_target_name(const tk_dataset* dataset, int index);
// In scene units; the height follows from the picture's aspect.
float tk_dataset_target_width(const tk_dataset* dataset, int index);
float tk_dataset_target_height(const tk_dataset* dataset, int index);

tk_tracker* tk_tracker_create(void);
// Ends the tracker's thread.
void tk_tracker_destroy(tk_tracker* tracker);
// The set's targets join the tracker (the set may be released afterwards); answers the index of
// its first target, or -1.
int tk_tracker_add_dataset(tk_tracker* tracker, const tk_dataset* dataset);
int tk_tracker_target_count(const tk_tracker* tracker);
// The target of that name in the added set of that name; -1 when there is none.
int tk_tracker_find_target(const tk_tracker* tracker, const char* dataset, const char* target);
// Pixels; fx 0 (the default) takes, for each frame's size, the principal point at the centre and
// a vertical field of view of 60 degrees.
void tk_tracker_set_intrinsics(tk_tracker* tracker, float fx, float fy, float cx, float cy);
// One frame: grey bytes, rows top first, `stride` bytes apart (0: the width). Answers 0, or -1
// for no pixels or a size outside 1-16384.
int tk_tracker_process_grey(tk_tracker* tracker, const uint8_t* pixels, int width, int height, int stride);
// One frame of BGRA bytes, tightly packed, rows bottom first (as a capture copies them).
int tk_tracker_process_bgra(tk_tracker* tracker, const uint8_t* pixels, int width, int height);
// 0 for an index outside the tracker.
int tk_tracker_status(const tk_tracker* tracker, int target);
// 1 with the pose of a target found in the last frame (status 2 or 3), else 0 and nothing written.
int tk_tracker_pose(const tk_tracker* tracker, int target, float rotation[3], float translation[3]);
// Every status back to 0, the last frame forgotten.
void tk_tracker_reset(tk_tracker* tracker);

// The capture devices (the player's --camera), which the kit reads frames from itself.
typedef struct tk_camera tk_camera;
int tk_camera_count(void);
// Opens and starts the device at `index` (sizes and rate as the capture layer takes them) with no
// frame receiver, so the engine's webcam textures take no notice of its frames. Null outside the
// device list.
tk_camera* tk_camera_open(int index, int width, int height, int fps);
void tk_camera_close(tk_camera* camera);
// The frames delivered so far (0 before the first): a reader that keeps the number it last saw
// reads each new frame once.
long tk_camera_frame_number(tk_camera* camera);
void tk_camera_size(tk_camera* camera, int* width, int* height);
// The latest frame as BGRA, rows bottom first, into `destination`: 1, or 0 (nothing written)
// unless the sizes are the frame's.
int tk_camera_read_bgra(tk_camera* camera, uint8_t* destination, int width, int height);
// fx, fy, cx, cy in pixels: 1, or 0 for no camera.
int tk_camera_intrinsics(tk_camera* camera, float intrinsics[4]);
// A recording's index of the latest frame (-1 before the first and for other devices), and that
// frame's true pose: 1 with it, 0 when the recording says none, -1 when it gives none.
int tk_camera_recorded_index(tk_camera* camera);
int tk_camera_true_pose(tk_camera* camera, float rotation[3], float translation[3]);

// The rotation matrix (rows first) of an axis-times-angle rotation.
void tk_rotation_matrix(const float rotation[3], float matrix[9]);

#ifdef __cplusplus
}
#endif
