// The runtime wrapper on a generated graph with inputs of three element types,
// and the half-precision conversion it offers beside it.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "onnx_runtime/half_float.hpp"
#include "onnx_runtime/onnx_runtime.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::ort {
namespace {

using tolvane::testing::TempDir;

// The model file is generated once for the suite, and the tests each load their own Session from
// it, so they share nothing but the directory and what is written into it.
class MixedInputs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tolvane::testing::use_test_onnx_runtime();
        // The directory has to exist before the generator runs, because model() dereferences s_dir
        // to build the output path.
        s_dir = new TempDir;
        tolvane::testing::run_generator("make_mixed_inputs_onnx.py", {model().string()});
    }
    static void TearDownTestSuite() {
        // Sessions are locals of the tests, so none of them is still open on the model file at
        // this point.
        delete s_dir;
        s_dir = nullptr;
    }
    static std::filesystem::path model() { return s_dir->path() / "mixed.onnx"; }

    static Session load(SessionOptions options) {
        auto session = Session::load(model(), options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a Session. The message operand is evaluated only on failure, so
        // error() is not called on a loaded session.
        EXPECT_TRUE(session.has_value()) << session.error().message;
        return std::move(*session);
    }
    static Session load() { return load(SessionOptions::create().value()); }

    static inline TempDir* s_dir = nullptr;
};

TEST_F(MixedInputs, NamesComeInGraphOrder) {
    const Session session = load();
    // Neither list is alphabetical: sorting would put "half" before "ids" and "doubled_half"
    // first, so a wrapper that sorted the names would fail here.
    EXPECT_EQ(session.input_names(), (std::vector<std::string>{"ids", "half", "x"}));
    EXPECT_EQ(session.output_names(),
              (std::vector<std::string>{"ids_as_float", "doubled_half", "scaled"}));
}

TEST_F(MixedInputs, NamedInputsInAnyOrderGiveTheAskedOutputsInTheAskedOrder) {
    const Session session = load();
    std::array<std::int64_t, 3> ids{4, 5, 6};
    // Half elements travel as raw 16-bit patterns: 1.5 is 0x3E00 and -2.0 is 0xC000.
    std::array<std::uint16_t, 2> half{float_to_half(1.5F), float_to_half(-2.0F)};
    std::array<float, 2> x{1.0F, -0.5F};
    const std::array<std::int64_t, 2> ids_shape{1, 3};
    const std::array<std::int64_t, 1> pair{2};
    const Value ids_value = Value::tensor_over(std::span(ids), ids_shape).value();
    const Value half_value = Value::half_tensor_over(half, pair).value();
    const Value x_value = Value::tensor_over(std::span(x), pair).value();
    // The order differs from the graph's ids, half, x. Matching by position would hand the float
    // tensor to the int64 input, so the run succeeds only if values are matched by name.
    const NamedInput inputs[] = {{"x", x_value}, {"ids", ids_value}, {"half", half_value}};
    // This reverses the graph's order of these two and leaves out ids_as_float, so both the
    // selection and the order of the results are put to the test.
    const std::array<std::string, 2> wanted{"scaled", "doubled_half"};

    auto outputs = session.run(inputs, wanted);
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    ASSERT_EQ(outputs->size(), 2u);
    EXPECT_EQ((*outputs)[0].name, "scaled");
    const auto scaled = (*outputs)[0].value.floats().value();
    // The graph triples x: 1.0 becomes 3.0 and -0.5 becomes -1.5. These values are exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(std::vector<float>(scaled.begin(), scaled.end()), (std::vector<float>{3.0F, -1.5F}));
    EXPECT_EQ((*outputs)[1].value.element_type().value(), ElementType::Float16);
    const auto doubled = (*outputs)[1].value.halves().value();
    EXPECT_EQ(half_to_float(doubled[0]), 3.0F);
    EXPECT_EQ(half_to_float(doubled[1]), -4.0F);

    // Without a list of names the run returns all three outputs in graph order, so index 0 is
    // ids_as_float, which keeps the {1, 3} shape of ids.
    auto everything = session.run(inputs);
    ASSERT_TRUE(everything.has_value()) << everything.error().message;
    ASSERT_EQ(everything->size(), 3u);
    EXPECT_EQ((*everything)[0].value.shape().value(), (std::vector<std::int64_t>{1, 3}));
    const auto as_float = (*everything)[0].value.floats().value();
    EXPECT_EQ(std::vector<float>(as_float.begin(), as_float.end()),
              (std::vector<float>{4.0F, 5.0F, 6.0F}));
}

TEST_F(MixedInputs, AllocatedTensorsStartAtZeroAndMayBeEmpty) {
    const Session session = load();
    // The element count is the product of the dimensions, so 1 * 0 gives a valid tensor without
    // elements, and its accessor returns an empty span instead of an error.
    const std::array<std::int64_t, 2> empty_shape{1, 0};
    const std::array<std::int64_t, 1> pair{2};
    Value ids = Value::allocate(ElementType::Int64, empty_shape).value();
    EXPECT_EQ(ids.element_count().value(), 0u);
    EXPECT_TRUE(ids.mutable_int64s().value().empty());
    Value half = Value::allocate(ElementType::Float16, pair).value();
    Value x = Value::allocate(ElementType::Float, pair).value();
    const auto zeros = x.floats().value();
    EXPECT_EQ(std::vector<float>(zeros.begin(), zeros.end()), (std::vector<float>{0.0F, 0.0F}));
    // The write goes through the span into the tensor's own storage. x is then {0, 2}, and the
    // tripled output has 6 at index 1 below.
    x.mutable_floats().value()[1] = 2.0F;

    const NamedInput inputs[] = {{"ids", ids}, {"half", half}, {"x", x}};
    auto outputs = session.run(inputs);
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    EXPECT_EQ((*outputs)[0].value.shape().value(), (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ((*outputs)[2].value.floats().value()[1], 6.0F);
}

TEST_F(MixedInputs, RuntimeRefusalsComeBackAsItsText) {
    const Session session = load();
    std::array<float, 2> x{1.0F, 2.0F};
    const std::array<std::int64_t, 1> pair{2};
    const Value x_value = Value::tensor_over(std::span(x), pair).value();
    const NamedInput only_x[] = {{"x", x_value}};
    // Asking for a single output does not lift the need for the inputs left out; the run is still
    // refused.
    const std::array<std::string, 1> scaled{"scaled"};
    // The runtime's own words, passed on as they are.
    const auto missing = session.run(only_x, scaled);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message.find("Missing Input"), std::string::npos)
        << missing.error().message;

    // An accessor of the wrong type returns an error and does not reinterpret the float bits as
    // integers.
    const auto as_int = x_value.int64s();
    ASSERT_FALSE(as_int.has_value());
    EXPECT_EQ(as_int.error().message, "the tensor holds f32 elements, not i64");
    EXPECT_EQ(as_int.error().code, std::nullopt) << "the wrapper's own refusal has no code";
}

TEST_F(MixedInputs, RuntimeFailuresKeepTheRuntimesCode) {
    const Session session = load();
    std::array<float, 2> x{1.0F, 2.0F};
    const std::array<std::int64_t, 1> pair{2};
    const Value x_value = Value::tensor_over(std::span(x), pair).value();
    const std::array<std::string, 1> scaled{"scaled"};
    const NamedInput misnamed[] = {{"cuda_mask", x_value}};
    // One float tensor is fed under all three names: it fits x, but ids takes int64 and half takes
    // 16-bit elements.
    const NamedInput mistyped[] = {{"ids", x_value}, {"half", x_value}, {"x", x_value}};
    // Generic because run() and load() return different result types. An unexpected success turns
    // into an Error without a code, which equals none of the expected codes, so the loop below
    // reports it as "no failure".
    const auto failure_of = [](const auto& result) {
        return result ? Error{"no failure", {}} : result.error();
    };
    struct Case {
        const char* what;
        Error failure;
        ErrorCode code;
    };
    const Case cases[] = {
        {"an input the graph lacks", failure_of(session.run(misnamed, scaled)),
         ErrorCode::InvalidArgument},
        {"an input of another element type", failure_of(session.run(mistyped, scaled)),
         ErrorCode::InvalidArgument},
        {"a model file that is not there",
         failure_of(Session::load(s_dir->path() / "absent.onnx", SessionOptions::create().value())),
         ErrorCode::NoSuchFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.code, c.code) << c.what << ": " << c.failure.message;
    }
    EXPECT_NE(cases[0].failure.message.find("cuda_mask"), std::string::npos)
        << "the runtime's text is kept beside its code";
}

TEST_F(MixedInputs, OptionsSetThreadsAndProfileAndRefuseCudaWithoutIt) {
    SessionOptions options = SessionOptions::create().value();
    EXPECT_TRUE(options.set_intra_op_threads(2).has_value());
    // This is a prefix and not a file name: the runtime appends its own ending, which is why the
    // scan below looks for names that start with "profile".
    const std::filesystem::path prefix = s_dir->path() / "profile";
    EXPECT_TRUE(options.enable_profiling(prefix).has_value());
    // The pinned runtime is a CPU build: the provider cannot be registered.
    const auto cuda = options.append_cuda({{"device_id", "0"}});
    ASSERT_FALSE(cuda.has_value());
    EXPECT_FALSE(cuda.error().message.empty());
    {
        // The inner block ends the session before the directory is scanned, since the profile is
        // only complete once the session is gone. Loading also shows that the refused append_cuda
        // left the options usable.
        const Session session = load(std::move(options));
        EXPECT_EQ(session.input_names().size(), 3u);
    }
    bool profiled = false;
    for (const auto& entry : std::filesystem::directory_iterator(s_dir->path())) {
        profiled |= entry.path().filename().string().starts_with("profile");
    }
    EXPECT_TRUE(profiled) << "a session of profiling options writes its profile when it ends";
}

struct HalfCase {
    float value;
    std::uint16_t bits;
};

TEST(HalfFloat, ConvertsBothWaysWithTiesToEven) {
    // Pairs that convert exactly in both directions. For example, 0x7BFF has exponent field 30 and
    // a mantissa of 1023, which gives 2^15 * (1 + 1023/1024) = 65504, the largest finite half.
    const HalfCase cases[] = {
        {0.0F, 0x0000},
        {-0.0F, 0x8000},
        {1.0F, 0x3C00},
        {-2.0F, 0xC000},
        {65504.0F, 0x7BFF},
        {0.5F, 0x3800},
        {5.9604645e-08F, 0x0001},  // the smallest subnormal
        {6.1035156e-05F, 0x0400},  // the smallest normal
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const HalfCase& c : cases) {
        EXPECT_EQ(float_to_half(c.value), c.bits) << c.value;
        // Float comparison treats -0.0 and 0.0 as equal, so the sign of zero is checked only by
        // the bit comparison above. NaN is unequal even to itself and so cannot be a row of this
        // table.
        EXPECT_EQ(half_to_float(c.bits), c.value) << c.bits;
    }
    // Rounding: 1 + 2^-11 lies halfway between 1 and the next half; ties go to even.
    EXPECT_EQ(float_to_half(1.0F + 0.00048828125F), 0x3C00);
    // Halfway between 0x3C01 and 0x3C02, so the tie goes up to the even one, while the tie above
    // goes down. Truncation would fail here and rounding halves up would fail there.
    EXPECT_EQ(float_to_half(1.0F + 3 * 0.00048828125F), 0x3C02);
    EXPECT_EQ(float_to_half(70000.0F), 0x7C00) << "overflow is infinity";
    // Neighbouring halves are 32 apart at this size, so the halfway point above 65504 is 65520.
    // 65519 is just below it and rounds back down; 65520 is a tie, and the even neighbour is
    // 0x7C00, infinity.
    EXPECT_EQ(float_to_half(65519.0F), 0x7BFF);
    EXPECT_EQ(float_to_half(65520.0F), 0x7C00) << "rounding carries into infinity";
    EXPECT_EQ(float_to_half(1e-9F), 0x0000) << "far below the subnormals is zero";
    // Only NaN-ness is checked, not which NaN pattern comes out.
    EXPECT_TRUE(std::isnan(half_to_float(float_to_half(std::nanf("")))));
}

}  // namespace
}  // namespace tolvane::ort
