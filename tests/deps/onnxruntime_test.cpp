// ONNX Runtime from the dependency prefix, through its C API, on a graph that
// the generator builds for the test: Y = MatMul(A, B) + C.

#include <onnxruntime_c_api.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>

#include "infra/dynamic_library.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::infra {
namespace {

using testing::TempDir;

// The release functions come from the API table obtained at run time, so the deleter carries a
// function pointer instead of naming a function. unique_ptr does not call its deleter for a null
// handle, so a null release pointer is harmless while the handle is null.
template <class T>
struct OrtRelease {
    void (*release)(T*);
    void operator()(T* handle) const { release(handle); }
};
template <class T>
using OrtPtr = std::unique_ptr<T, OrtRelease<T>>;

// Loads the runtime and writes the model once for the suite, then gives each test its own
// environment and session options.
class OnnxRuntime : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto library = DynamicLibrary::open(TOLVANE_ONNXRUNTIME_PATH);
        ASSERT_TRUE(library) << library.error().display();
        auto api_base = library->function<const OrtApiBase*()>("OrtGetApiBase");
        ASSERT_TRUE(api_base) << api_base.error().display();
        s_base = (*api_base)();
        // GetApi returns null when the runtime does not support the requested version. SetUp
        // reports that, so each test fails with a clear message instead of crashing.
        s_api = s_base->GetApi(ORT_API_VERSION);
        // The runtime stays loaded for the whole suite.
        std::move(*library).keep_loaded();

        s_models = new TempDir;
        const auto run = testing::run_program({TOLVANE_DEBIAN_PYTHON,
                                               TOLVANE_TEST_GENERATORS_DIR "/make_tiny_onnx.py",
                                               (*s_models / "matmul_add.onnx").string()});
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }
    static void TearDownTestSuite() {
        delete s_models;
        s_models = nullptr;
    }

    void SetUp() override {
        // This has to come first, because the message of the next check calls through s_base.
        ASSERT_NE(s_base, nullptr) << "the runtime did not load";
        ASSERT_NE(s_api, nullptr) << "the runtime " << s_base->GetVersionString()
                                  << " does not serve API version " << ORT_API_VERSION;
        OrtEnv* env = nullptr;
        ASSERT_TRUE(ok(s_api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "tests_deps", &env)));
        // Takes ownership right after creation, so a later failed ASSERT in this function still
        // releases the environment. The move assignment also replaces the null release pointer
        // given in the member initialiser.
        m_env = OrtPtr<OrtEnv>(env, {s_api->ReleaseEnv});
        OrtSessionOptions* options = nullptr;
        ASSERT_TRUE(ok(s_api->CreateSessionOptions(&options)));
        m_options = OrtPtr<OrtSessionOptions>(options, {s_api->ReleaseSessionOptions});
        ASSERT_TRUE(ok(s_api->SetIntraOpNumThreads(options, 1)));
    }

    // Consumes a status; on failure records the runtime's message.
    ::testing::AssertionResult ok(OrtStatus* status) {
        // In the ONNX Runtime C API a null status means success, and there is nothing to release.
        if (!status) return ::testing::AssertionSuccess();
        // The text belongs to the status, so it is copied into a string before the status is
        // released.
        m_last_error = s_api->GetErrorMessage(status);
        s_api->ReleaseStatus(status);
        return ::testing::AssertionFailure() << m_last_error;
    }

    static const OrtApiBase* s_base;
    static const OrtApi* s_api;
    static TempDir* s_models;
    // Members are destroyed in reverse order, so the options are released before the environment.
    OrtPtr<OrtEnv> m_env{nullptr, {nullptr}};
    OrtPtr<OrtSessionOptions> m_options{nullptr, {nullptr}};
    std::string m_last_error;
};

const OrtApiBase* OnnxRuntime::s_base = nullptr;
const OrtApi* OnnxRuntime::s_api = nullptr;
TempDir* OnnxRuntime::s_models = nullptr;

// Matrices are stored row by row: a is 2x3, b is 3x2 and y is 2x2. The two values of c are added
// to each row of the product.
struct MatMulAddCase {
    const char* name;
    std::array<float, 6> a;
    std::array<float, 6> b;
    std::array<float, 2> c;
    std::array<float, 4> y;

    friend void PrintTo(const MatMulAddCase& c, std::ostream* out) { *out << c.name; }
};

class OnnxRuntimeMatMulAdd : public OnnxRuntime,
                             public ::testing::WithParamInterface<MatMulAddCase> {};

TEST_P(OnnxRuntimeMatMulAdd, RunsTheGraph) {
    // A copy, because the tensors below use these arrays in place and the C API asks for a
    // non-const pointer. It has to outlive the input values, which its position before them
    // ensures.
    MatMulAddCase c = GetParam();
    OrtSession* raw_session = nullptr;
    const auto model = (*s_models / "matmul_add.onnx").string();
    ASSERT_TRUE(
        ok(s_api->CreateSession(m_env.get(), model.c_str(), m_options.get(), &raw_session)));
    // A local of the test, so the session is released before the fixture's environment and
    // options.
    OrtPtr<OrtSession> session(raw_session, {s_api->ReleaseSession});

    OrtMemoryInfo* raw_memory = nullptr;
    ASSERT_TRUE(ok(s_api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &raw_memory)));
    OrtPtr<OrtMemoryInfo> memory(raw_memory, {s_api->ReleaseMemoryInfo});

    const std::array<int64_t, 2> a_shape{2, 3};
    const std::array<int64_t, 2> b_shape{3, 2};
    const std::array<int64_t, 1> c_shape{2};
    // Each slot gets its release function now, because reset() in make_tensor changes the handle
    // and leaves the deleter alone.
    std::array<OrtPtr<OrtValue>, 3> inputs{OrtPtr<OrtValue>(nullptr, {s_api->ReleaseValue}),
                                           OrtPtr<OrtValue>(nullptr, {s_api->ReleaseValue}),
                                           OrtPtr<OrtValue>(nullptr, {s_api->ReleaseValue})};
    auto make_tensor = [&](OrtPtr<OrtValue>& out, float* data, std::size_t count,
                           const int64_t* shape, std::size_t rank) {
        OrtValue* value = nullptr;
        // Wraps the caller's buffer without copying it. The length is in bytes, so six floats are
        // passed as 24, while the shape counts elements.
        auto made = ok(s_api->CreateTensorWithDataAsOrtValue(
            memory.get(), data, count * sizeof(float), shape, rank,
            ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &value));
        // Stored before the result is returned; if creation failed, value is still null and the
        // slot stays empty.
        out.reset(value);
        return made;
    };
    ASSERT_TRUE(make_tensor(inputs[0], c.a.data(), c.a.size(), a_shape.data(), a_shape.size()));
    ASSERT_TRUE(make_tensor(inputs[1], c.b.data(), c.b.size(), b_shape.data(), b_shape.size()));
    ASSERT_TRUE(make_tensor(inputs[2], c.c.data(), c.c.size(), c_shape.data(), c_shape.size()));

    // Names and values are matched by position, so both arrays have to keep the same order.
    const std::array<const char*, 3> input_names{"A", "B", "C"};
    const std::array<const OrtValue*, 3> input_values{inputs[0].get(), inputs[1].get(),
                                                      inputs[2].get()};
    const char* output_name = "Y";
    // Starting from null asks the runtime to allocate the output; the caller then owns it and has
    // to release it.
    OrtValue* raw_output = nullptr;
    ASSERT_TRUE(ok(s_api->Run(session.get(), nullptr, input_names.data(), input_values.data(),
                              input_values.size(), &output_name, 1, &raw_output)));
    OrtPtr<OrtValue> output(raw_output, {s_api->ReleaseValue});

    OrtTensorTypeAndShapeInfo* raw_info = nullptr;
    ASSERT_TRUE(ok(s_api->GetTensorTypeAndShape(output.get(), &raw_info)));
    OrtPtr<OrtTensorTypeAndShapeInfo> info(raw_info, {s_api->ReleaseTensorTypeAndShapeInfo});
    std::array<int64_t, 2> y_shape{};
    size_t rank = 0;
    ASSERT_TRUE(ok(s_api->GetDimensionsCount(info.get(), &rank)));
    // GetDimensions writes rank entries into an array with room for two, so any other rank has to
    // stop the test here.
    ASSERT_EQ(rank, 2U);
    ASSERT_TRUE(ok(s_api->GetDimensions(info.get(), y_shape.data(), rank)));
    EXPECT_EQ(y_shape, (std::array<int64_t, 2>{2, 2}));

    // The pointer refers to memory owned by output, so it is valid only while that value lives and
    // is not released separately.
    void* raw_y = nullptr;
    ASSERT_TRUE(ok(s_api->GetTensorMutableData(output.get(), &raw_y)));
    const auto* y = static_cast<const float*>(raw_y);
    for (std::size_t i = 0; i < c.y.size(); ++i) EXPECT_FLOAT_EQ(y[i], c.y[i]) << "element " << i;
}

// In "mixing", the first row 1 2 3 times the columns 1 0 1 and 0 1 1 gives 4 and 5, and adding 10
// and 20 gives 14 and 25. The second row gives 10 and 11, hence 20 and 31. With a all zero the
// product vanishes and c shows up once per row.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnnxRuntimeMatMulAdd,
    ::testing::Values(
        MatMulAddCase{"mixing", {1, 2, 3, 4, 5, 6}, {1, 0, 0, 1, 1, 1}, {10, 20}, {14, 25, 20, 31}},
        MatMulAddCase{"zero_a_gives_bias_rows",
                      {0, 0, 0, 0, 0, 0},
                      {1, 2, 3, 4, 5, 6},
                      {-1.5F, 2.5F},
                      {-1.5F, 2.5F, -1.5F, 2.5F}},
        MatMulAddCase{"negative_and_fractional",
                      {0.5F, -1, 2, -3, 0.25F, 1},
                      {2, -1, 4, 0.5F, -2, 3},
                      {0, 1},
                      {-7, 6, -7, 7.125F}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(OnnxRuntime, RefusesAFileThatIsNoModel) {
    const auto model = *s_models / "not_a_model.onnx";
    testing::write_file(model, "this is not a protobuf");
    OrtSession* session = nullptr;
    // ok() releases the failed status and keeps its message in m_last_error, which is checked
    // below. The session pointer must remain null, so there is no handle to release.
    EXPECT_FALSE(ok(s_api->CreateSession(m_env.get(), model.c_str(), m_options.get(), &session)));
    EXPECT_EQ(session, nullptr);
    EXPECT_FALSE(m_last_error.empty());
}

}  // namespace
}  // namespace tolvane::infra
