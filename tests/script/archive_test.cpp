// Archive mode end to end on a manual clock: the bundle request, the decipher, the signature
// check, the main module and its "Init"; and every way an archive is refused.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "archive_packer/archive_packer.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/asset_task.h"
#include "build_settings.h"
#include "core/game_tool.h"
#include "core/user_record.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/native/resolver.h"
#include "script_fixture.h"

using namespace GameClient;
using engine::LogType;

namespace {

// A key pair made for the test run; only its public half reaches the configuration.
struct KeyPair {
    std::string privatePem;
    std::string publicHex;
};

KeyPair MakeKeyPair() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free);
    EXPECT_TRUE(key);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    uint8_t raw[32];
    size_t rawLen = sizeof raw;
    EVP_PKEY_get_raw_public_key(key.get(), raw, &rawLen);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < rawLen; ++i) hex += {digits[raw[i] >> 4], digits[raw[i] & 15]};
    return {std::string(data, static_cast<size_t>(len)), hex};
}

const uint32_t kSeed = static_cast<uint32_t>(build_settings::kScriptDecryptSeed);

// How a test bundle departs from a sound one.
struct Variant {
    uint32_t seed = kSeed;
    bool withData = true;
    bool withSignature = true;
    bool tamper = false;              // one enciphered byte changed after signing
    bool cut = false;                 // the bundle file cut in half: it does not open
    const KeyPair* signer = nullptr;  // the fixture's key unless set
};

struct ArchiveTest : ScriptTest {
    std::unique_ptr<AssetManager> assets;
    KeyPair key = MakeKeyPair();

    void SetUp() override {
        ScriptTest::SetUp();
        GameConfig::SetClientConfig("ScriptRawMode", "false");
        GameConfig::SetClientConfig("ResRawMode", "false");
        AssetTask::CurTaskNum = 0;
        AssetBundleInfo::sAssetBundleNum = 0;
        assets = std::make_unique<AssetManager>();
        assets->Start();
        engine::Player::Instance().AddHook(engine::FramePhase::Update, [this] {
            if (assets) assets->Update();
        });
        host().UseAssetManager(assets.get());
    }
    void TearDown() override {
        host().UseAssetManager(nullptr);
        assets.reset();
        ScriptTest::TearDown();
    }

    // The bundle "data.ab" of a script folder whose main module says where it came from.
    std::vector<uint8_t> Bundle(const std::string& from, const Variant& v = {}) {
        dir.Write("src/" + from + "/main.lua",
                  "local view = require('ui.login.view')\n"
                  "return { from = '" +
                      from + "', view = view, Init = function() inited = true end }\n");
        dir.Write("src/" + from + "/ui/login/view.lua", "return 'view'\n");
        tools::PackedArchive packed =
            tools::PackScriptArchive(dir / ("src/" + from), v.seed, (v.signer ? *v.signer : key).privatePem);
        std::vector<uint8_t> enciphered = packed.zip;
        GameTool::EncryptData(enciphered, static_cast<int64_t>(enciphered.size()), v.seed);
        if (v.tamper) enciphered[enciphered.size() / 2] ^= 0x01;
        engine::BundleWriter w("data.ab");
        if (v.withData) {
            EXPECT_TRUE(w.AddAsset("data", "TextAsset", "{}", enciphered).ok());
        }
        if (v.withSignature) {
            EXPECT_TRUE(w.AddAsset("data.sig", "TextAsset", "{}", packed.signature).ok());
        }
        EXPECT_TRUE(w.AddAsset("other", "TextAsset", "{}", {'x'}).ok());
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(w.Finish(bytes).ok());
        if (v.cut) bytes.resize(bytes.size() / 2);
        return bytes;
    }
    void WritePackaged(const std::vector<uint8_t>& bundle) {
        dir.Write("streaming/android/data.ab", std::string(bundle.begin(), bundle.end()));
    }
    // The resource update's copy in the writable folder, recorded as the bundle's file.
    void WriteDownloaded(const std::vector<uint8_t>& bundle) {
        dir.Write("persistent/data.ab", std::string(bundle.begin(), bundle.end()));
        AssetPathCache::GetInstance().UpdateDBCache("data.ab", "data.ab", "0", 1);
    }
    void UseKey() { GameConfig::SetClientConfig("ScriptPublicKey", key.publicHex); }
    // Starts the load and runs frames until the main module has run; the frames it took or -1.
    int LoadArchive(int maxFrames = 30) {
        host().Init();
        host().StartLoadScript();
        for (int f = 0; f <= maxFrames; ++f) {
            if (host().IsLoadFinish()) return f;
            Step();
        }
        return -1;
    }
};

}  // namespace

TEST_F(ArchiveTest, ASignedArchiveLoadsDeciphersVerifiesAndRuns) {
    UseKey();
    std::vector<uint8_t> bundle = Bundle("packaged");
    WritePackaged(bundle);
    // A request of someone else's, finished before the archive's: it stays for its poller.
    int otherId = assets->LoadAssetAsync("data.ab", "other");

    int frames = LoadArchive();
    ASSERT_GT(frames, 0);  // a request never finishes in the frame it was made
    EXPECT_EQ(Eval("return require('main').from .. require('main').view"), "packagedview");
    EXPECT_TRUE(host().CallFunction("Init"));
    EXPECT_EQ(Eval("return inited"), "true");
    bool ok = false;
    EXPECT_EQ(assets->GetFinishRequest(ok), otherId);
    EXPECT_TRUE(ok);

    // The text asset itself is not deciphered in place: it still holds the enciphered bytes.
    engine::TextAsset* text = assets->GetTextAsset("data.ab", "data");
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(text->bytes().begin(), text->bytes().begin() + 2), "PK");

    // Modules come from the archive only; a missing one is named as required.
    logs.clear();
    Eval("pcall(require, 'a.b')");
    EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Can't Find File a.b!"));
    // Loading again does nothing.
    host().StartLoadScript();
    Step();
    EXPECT_EQ(Eval("return require('main').from"), "packaged");
}

TEST_F(ArchiveTest, RefusedArchivesRunNothing) {
    KeyPair stranger = MakeKeyPair();
    struct Case {
        const char* name;
        Variant variant;
        bool withKey;
        const char* cause;
    };
    const Case cases[] = {
        {"tampered", {.tamper = true}, true, "does not verify"},
        {"signed by another key", {.signer = &stranger}, true, "does not verify"},
        {"no signature", {.withSignature = false}, true, "has no signature"},
        {"wrong seed", {.seed = kSeed + 1}, true, "does not verify"},
        {"wrong seed, no key", {.seed = kSeed + 1}, false, "is no ZIP archive"},
        {"no data asset", {.withData = false}, true, "holds no text asset \"data\""},
        {"no data asset, no key", {.withData = false}, false, "holds no text asset \"data\""},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        if (c.withKey) UseKey();
        WritePackaged(Bundle("packaged", c.variant));
        logs.clear();
        EXPECT_EQ(LoadArchive(), -1) << c.name;
        EXPECT_TRUE(Logged(LogType::Error, c.cause)) << c.name;
        EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Load Script From Bundle Error!")) << c.name;
        EXPECT_FALSE(host().CallFunction("Init")) << c.name;
        EXPECT_EQ(Eval("return require ~= nil and package.loaded.main"), "nil") << c.name;
    }
}

TEST_F(ArchiveTest, AMissingBundleOrABadKeySettingIsAnErrorNotACrash) {
    EXPECT_EQ(LoadArchive(), -1);
    EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Load Script From Bundle Error!"));

    TearDown();
    SetUp();
    GameConfig::SetClientConfig("ScriptPublicKey", "not-a-key");
    WritePackaged(Bundle("packaged"));
    logs.clear();
    EXPECT_EQ(LoadArchive(), -1);
    EXPECT_TRUE(Logged(LogType::Error, "ScriptPublicKey is not 64 hexadecimal digits"));

    // The native decipher missing: the load ends refused, and may be started again.
    TearDown();
    SetUp();
    WritePackaged(Bundle("packaged"));
    native::Module::Get("tolvane").UseTable({});
    logs.clear();
    EXPECT_EQ(LoadArchive(), -1);
    native::Module::Get("tolvane").UseLibrary();
    EXPECT_TRUE(Logged(LogType::Error, "GameTool_DecryptData"));
    EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Load Script From Bundle Error!"));
}

TEST_F(ArchiveTest, DownloadedArchivesRunOnlyWhenSigned) {
    struct Case {
        const char* name;
        bool withKey;
        Variant downloaded;
        Variant packaged;
        const char* runs;                 // which archive's main ran, or null for none
        const char* why = "was refused";  // the warning's reason when the package runs
    };
    const Case cases[] = {
        {"signed download", true, {}, {}, "downloaded"},
        {"no key: the download is refused, the package runs", false, {}, {}, "packaged"},
        {"tampered download", true, {.tamper = true}, {}, "packaged"},
        {"unsigned download", true, {.withSignature = false}, {}, "packaged"},
        {"damaged download", true, {.cut = true}, {}, "packaged", "cannot be opened"},
        {"both tampered", true, {.tamper = true}, {.tamper = true}, nullptr},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        if (c.withKey) UseKey();
        WritePackaged(Bundle("packaged", c.packaged));
        WriteDownloaded(Bundle("downloaded", c.downloaded));
        logs.clear();
        int frames = LoadArchive();
        if (!c.runs) {
            EXPECT_EQ(frames, -1) << c.name;
            EXPECT_TRUE(Logged(LogType::Error, "ScriptManager: Load Script From Bundle Error!")) << c.name;
            continue;
        }
        ASSERT_GE(frames, 0) << c.name;
        EXPECT_EQ(Eval("return require('main').from"), c.runs) << c.name;
        if (std::string(c.runs) == "packaged") {
            EXPECT_TRUE(Logged(LogType::Warning,
                               std::string("the downloaded script archive ") + c.why + "; loading the packaged one"))
                << c.name;
        }
    }
}

TEST_F(ArchiveTest, StartingTheLoadTwiceRunsOneLoad) {
    UseKey();
    WritePackaged(Bundle("packaged"));
    host().Init();
    host().StartLoadScript();
    host().StartLoadScript();
    host().Init();
    for (int i = 0; i < 30 && !host().IsLoadFinish(); ++i) Step();
    ASSERT_TRUE(host().IsLoadFinish());
    Step();
    bool ok = false;
    EXPECT_EQ(assets->GetFinishRequest(ok), 0);  // no second pair of requests was made
    EXPECT_EQ(assets->LiveRequestCount(), 2u);
}
