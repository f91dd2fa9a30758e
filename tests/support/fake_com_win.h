#pragma once
// The IUnknown and IInspectable parts of the tests' fake COM and runtime objects.
// A fake never deletes itself: a test or a world of fakes owns it, and its
// reference count only shows what the code under test still holds.
//
// - FakeUnknown: the count and QueryInterface, under the layers below.
// - FakeCom: a fake that a world owns and journals: named, counted from 0, its
//   QueryInterface journalled by the world (FakeJournal keeps the journal).
// - FakeInspectable: FakeCom for a runtime object, with the IInspectable slots.
// - TestOwnedFake: a fake of one interface that the test itself holds, counted
//   from the test's reference and journalled by nothing.
#include <windows.h>

#include <inspectable.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

// A reference count that starts at the references the owner holds and never
// deletes; a Release below that start is recorded. QueryInterface gives the first
// interface for IUnknown, and for IInspectable when that interface is a runtime
// one; every other id goes to lookup.
template <class First, class... Rest>
class FakeUnknown : public First, public Rest... {
public:
    FakeUnknown(const FakeUnknown&) = delete;
    FakeUnknown& operator=(const FakeUnknown&) = delete;
    virtual ~FakeUnknown() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        IUnknown* found = nullptr;
        if (iid == __uuidof(IUnknown) || (runtime_object && iid == __uuidof(IInspectable))) {
            found = static_cast<First*>(this);
        } else if (iid != __uuidof(IInspectable)) {
            if (HRESULT hr = lookup(iid, found); FAILED(hr)) return hr;
        }
        if (found == nullptr) return E_NOINTERFACE;
        found->AddRef();
        *out = found;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --refs_;
        if (left < start_) over_released_ = true;
        return ULONG(left);
    }

    // A Release took the count below its start.
    bool over_released() const { return over_released_; }

protected:
    explicit FakeUnknown(long start) : refs_(start), start_(start) {}
    long count() const { return refs_; }
    // Sets found to the object's interface for iid (the caller takes the
    // reference), or leaves it null; a failure is the call's answer.
    virtual HRESULT lookup(REFIID iid, IUnknown*& found) = 0;

private:
    static constexpr bool runtime_object = std::is_base_of_v<IInspectable, First>;
    std::atomic<long> refs_;
    const long start_;
    std::atomic<bool> over_released_{false};
};

// The calls made to a world of fakes, in order, and the answers a test scripts for
// them. An entry is what the journal shows ("frame2.get_Surface"); a step is what a
// test scripts, the entry itself unless the world says otherwise. Thread-safe.
class FakeJournal {
public:
    // The step's next `times` calls answer hr (every call when times < 0).
    void fail_step(std::string step, HRESULT hr, int times = -1);
    // The step answers S_OK without giving its object.
    void give_nothing(std::string step);
    // The journal: one entry per call, in order.
    std::vector<std::string> calls() const;

    // Used by the fakes: journals entry and answers the step's scripted result.
    HRESULT answer(std::string_view step, std::string entry);
    HRESULT answer(const std::string& entry) { return answer(entry, entry); }
    // Journals entry without answering a script.
    void note(std::string entry);
    bool gives_nothing(std::string_view step) const;

private:
    struct Scripted {
        HRESULT hr = S_OK;
        int times = -1;
    };
    mutable std::mutex mutex_;
    std::vector<std::string> journal_;
    std::map<std::string, Scripted, std::less<>> failures_;
    std::vector<std::string> nothing_;
};

// A fake that World owns, counted from 0 (the world holds it without a
// reference) and named as its journal entries begin ("pool", "frame2"). Its
// QueryInterface of any id but IUnknown and IInspectable first asks
//   HRESULT World::answer_query(const std::string& name, REFIID iid),
// which journals "name.QI Interface" and answers that step's script.
template <class World, class... Interfaces>
class FakeCom : public FakeUnknown<Interfaces...> {
public:
    FakeCom(World& world, std::string name) : FakeUnknown<Interfaces...>(0), world_(world), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // References taken and not given back.
    long refs() const { return this->count(); }

protected:
    // The object's interface for iid (the caller takes the reference), or nullptr;
    // IUnknown and IInspectable are answered before.
    virtual IUnknown* find_interface(REFIID iid) = 0;
    World& world_;

private:
    HRESULT lookup(REFIID iid, IUnknown*& found) override {
        if (HRESULT hr = world_.answer_query(name_, iid); FAILED(hr)) return hr;
        found = find_interface(iid);
        return S_OK;
    }

    std::string name_;
};

// FakeCom for a runtime object: the IInspectable slots, which no step calls.
template <class World, class... Interfaces>
class FakeInspectable : public FakeCom<World, Interfaces...> {
public:
    using FakeCom<World, Interfaces...>::FakeCom;
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
        if (count) *count = 0;
        if (iids) *iids = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        if (name) *name = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        if (level) *level = BaseTrust;
        return S_OK;
    }
};

// A fake of one interface that lives in the test, which holds its first
// reference: the count starts at 1, and QueryInterface also answers Interface.
template <class Interface>
class TestOwnedFake : public FakeUnknown<Interface> {
public:
    // The references held, the test's own included.
    ULONG refs() const { return ULONG(this->count()); }

protected:
    TestOwnedFake() : FakeUnknown<Interface>(1) {}

private:
    HRESULT lookup(REFIID iid, IUnknown*& found) override {
        if (iid == __uuidof(Interface)) found = static_cast<Interface*>(this);
        return S_OK;
    }
};

// Gives the caller a new reference to object through out.
template <class Object, class Out>
HRESULT give_reference(Object* object, Out** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

// Adds "name: n" to out for each fake of a world whose count is not back at 0 or
// went below it.
template <class... Fakes>
void add_unbalanced(std::vector<std::string>& out, const Fakes&... fakes) {
    auto check = [&out](const auto& fake) {
        if (fake.refs() != 0 || fake.over_released()) out.push_back(fmt::format("{}: {}", fake.name(), fake.refs()));
    };
    (check(fakes), ...);
}
