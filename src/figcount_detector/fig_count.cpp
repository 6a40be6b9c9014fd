/*
 * Loads the detector models and runs them over an image to count its figures. FigCount::load
 * checks each file's digest and opens a session for it. FigCount::count prepares the input once
 * per orientation, sends it through every session with detect_pass, and hands the pooled boxes to
 * judge_detections. detect_pass validates the raw outputs before indexing them, then filters,
 * suppresses and maps the boxes back to the unmirrored image. Errors travel up unchanged through
 * TRY, so a failed pass yields no partial count.
 */
#include "figcount_detector/fig_count.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "figcount_detector/model_digest.hpp"
#include "figcount_detector/nms.hpp"
#include "infra/result.hpp"

namespace tolvane::figcount {
namespace {

// Labels of the exports' class list; 1 is a person.
constexpr std::int64_t PERSON = 1;

// Keeps the detector id beside the session, because detect_pass stamps it on each detection it
// returns.
std::expected<DetectorSession, FigCountError> build_session(const std::filesystem::path& path,
                                                            std::uint8_t detector) {
    auto options = ort::SessionOptions::create();
    if (!options)
        return std::unexpected(RuntimeFailure{"session builder", options.error().message});
    auto session = ort::Session::load(path, *options);
    if (!session)
        return std::unexpected(RuntimeFailure{"loading " + path.string(), session.error().message});
    return DetectorSession{std::move(*session), detector};
}

// The pointer refers into `outputs` and is valid only while that vector lives; null means no
// output has that name.
const ort::Value* find_output(const std::vector<ort::NamedOutput>& outputs, std::string_view name) {
    for (const auto& output : outputs) {
        if (output.name == name) return &output.value;
    }
    return nullptr;
}

// The element type follows from what `read` returns, so one function serves floats, integers and
// shapes. A missing output and a failed read both become an OutputFailure carrying the output's
// name.
template <class Read>
auto read_output(const std::vector<ort::NamedOutput>& outputs, const char* name, Read read)
    -> std::expected<typename std::invoke_result_t<Read, const ort::Value&>::value_type,
                     FigCountError> {
    const ort::Value* value = find_output(outputs, name);
    if (!value) return std::unexpected(OutputFailure{name, "missing from the graph outputs"});
    auto elements = read(*value);
    if (!elements) return std::unexpected(OutputFailure{name, std::move(elements).error().message});
    return *elements;
}

}  // namespace

std::expected<FigCount, FigCountError> FigCount::load(const std::filesystem::path& models_dir,
                                                      ModelTable models) {
    std::vector<DetectorSession> sessions;
    for (std::size_t id = 0; id < models.size(); ++id) {
        const Model& model = models[id];
        const auto path = models_dir / model.file_name;
        const std::string actual = TRY(model_digest(path));
        // Compared before build_session, so a file with the wrong digest never reaches the
        // runtime.
        if (actual != model.sha256) {
            return std::unexpected(
                DigestMismatch{path.string(), std::string(model.sha256), actual});
        }
        sessions.push_back(TRY(build_session(path, static_cast<std::uint8_t>(id))));
    }
    return FigCount(std::move(sessions));
}

std::expected<std::vector<Detection>, FigCountError> detect_pass(const DetectorSession& entry,
                                                                 const vips_image::RgbImage& image,
                                                                 Orientation orientation,
                                                                 double min_score) {
    // The tensor reads this buffer in place, so it has to outlive the run; holding it in this
    // frame ensures that.
    std::vector<float> input = preprocess(image, orientation);
    return detect_pass(entry, image, input, orientation, min_score);
}

std::expected<std::vector<Detection>, FigCountError> detect_pass(const DetectorSession& entry,
                                                                 const vips_image::RgbImage& image,
                                                                 std::span<float> input,
                                                                 Orientation orientation,
                                                                 double min_score) {
    // One image, three channels, then rows and columns, so `input` must hold 3 x height x width
    // floats: 921,600 for a 640x480 image.
    const std::array<std::int64_t, 4> shape{1, 3, image.height, image.width};
    auto tensor = ort::Value::tensor_over(input, shape);
    if (!tensor)
        return std::unexpected(RuntimeFailure{"building the input tensor", tensor.error().message});
    auto outputs = entry.session.run("images", *tensor);
    if (!outputs) return std::unexpected(RuntimeFailure{"run", outputs.error().message});

    const auto boxes =
        TRY(read_output(*outputs, "boxes", [](const ort::Value& v) { return v.floats(); }));
    const auto scores =
        TRY(read_output(*outputs, "scores", [](const ort::Value& v) { return v.floats(); }));
    const auto labels =
        TRY(read_output(*outputs, "labels", [](const ort::Value& v) { return v.int64s(); }));
    // The floats arrive as one flat list, so the shape is read separately to learn how many boxes
    // they form.
    const auto dims =
        TRY(read_output(*outputs, "boxes", [](const ort::Value& v) { return v.shape(); }));
    // The rank is tested first because dims[1] exists only with two dimensions. A shape of [0, 4]
    // passes and gives an empty result.
    if (dims.size() != 2 || dims[1] != 4) {
        return std::unexpected(OutputFailure{
            "boxes", fmt::format("expected shape [N, 4], got [{}]", fmt::join(dims, ", "))});
    }
    const auto n = static_cast<std::size_t>(dims[0]);
    // The loop below indexes both lists up to n, so a shorter one would be read past its end.
    if (scores.size() != n || labels.size() != n) {
        return std::unexpected(OutputFailure{
            "scores/labels",
            fmt::format("expected {} entries to match `boxes`, got {} scores and {} labels", n,
                        scores.size(), labels.size())});
    }

    // Compared in the scores' own precision. As a float 0.7 is slightly below the double 0.7, so a
    // score of exactly 0.7f would fail a cut of 0.7 made in double.
    const auto cut = static_cast<float>(min_score);
    std::vector<FloatBox> people;
    std::vector<float> people_scores;
    for (std::size_t k = 0; k < n; ++k) {
        // A NaN score fails the comparison and is dropped.
        if (labels[k] != PERSON || !(scores[k] >= cut)) continue;
        // Box k takes four consecutive floats, so box 2 is at 8 to 11. Both lists grow together,
        // which keeps one index valid for the two.
        people.push_back({boxes[4 * k], boxes[4 * k + 1], boxes[4 * k + 2], boxes[4 * k + 3]});
        people_scores.push_back(scores[k]);
    }

    const auto width = static_cast<float>(image.width);
    std::vector<Detection> detections;
    // Suppression sees a single pass of a single detector, so a person found again by another pass
    // is still present in the pooled list.
    for (const std::size_t k : nms(people, people_scores, NMS_IOU)) {
        FloatBox box = people[k];
        // Flipping swaps the left and right edges as well as moving them: at width 100, a box from
        // 10 to 30 becomes 70 to 90, with x1 still the smaller.
        if (orientation == Orientation::Mirrored)
            box = {width - box[2], box[1], width - box[0], box[3]};
        detections.push_back({box[0], box[1], box[2], box[3], people_scores[k], entry.detector});
    }
    return detections;
}

std::expected<FigCountResult, FigCountError> FigCount::count(
    const vips_image::RgbImage& image) const {
    // Both detectors take the same input, so each orientation is prepared once.
    std::vector<float> plain_input = preprocess(image, Orientation::Plain);
    // Stays empty without the mirror pass, and the loop then skips the call that would read it.
    std::vector<float> mirrored_input;
    if (m_params.mirror_pass) mirrored_input = preprocess(image, Orientation::Mirrored);
    std::vector<Detection> detections;
    for (const DetectorSession& entry : m_sessions) {
        const auto plain =
            TRY(detect_pass(entry, image, plain_input, Orientation::Plain, m_params.min_score));
        detections.insert(detections.end(), plain.begin(), plain.end());
        if (!m_params.mirror_pass) continue;
        const auto mirrored = TRY(
            detect_pass(entry, image, mirrored_input, Orientation::Mirrored, m_params.min_score));
        detections.insert(detections.end(), mirrored.begin(), mirrored.end());
    }
    // Judged once, after the last pass, so boxes from all detectors and orientations are weighed
    // together. An image without people arrives here as an empty list.
    return judge_detections(detections, m_params);
}

}  // namespace tolvane::figcount
