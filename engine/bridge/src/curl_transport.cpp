/*
 * Carries out the leaderboard's HTTP exchanges with a libcurl that is loaded at run time.
 * makeCurlTransport opens the library through Curl::open and hands the table of functions to a
 * CurlTransport, whose get and postJson both go through exchange on one reused handle. Exchanges
 * must not overlap, since they share that handle; cancel touches only an atomic flag and may come
 * from another thread. A failed exchange yields a default HttpReply.
 */
#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>

#include "ro/bridge/leaderboard_transport.h"

namespace ro::bridge {

namespace {

// libcurl calls this for each chunk. Returning fewer bytes than it was given makes the transfer
// fail, so an oversized answer is dropped whole by exchange.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
  auto& body = *static_cast<std::string*>(into);
  // An answer of the leaderboard is small; a server that talks on is cut off.
  if (body.size() + size * count > 1024 * 1024) return 0;
  body.append(data, size * count);
  return size * count;
}

// libcurl, opened only when the game goes online: linked in, it and the libraries it pulls in
// (TLS, HTTP/2, SSH, LDAP, Kerberos …) cost every start some 6 MB and a few milliseconds,
// which an offline game, the default, would pay for nothing.
struct Curl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);

  // Nothing when the library cannot be opened; opened once, for the process.
  static const Curl* open() {
    // A failure is remembered as well: later calls return null without trying again. The library
    // is never closed, because the function pointers are used for the rest of the process.
    static const std::optional<Curl> curl = []() -> std::optional<Curl> {
      void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
      if (!library) return std::nullopt;
      Curl c{};
      bool all = true;
      auto take = [&](auto& function, const char* name) {
        // The cast takes its type from the field, so each symbol gets the signature declared
        // above.
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
        all = all && function != nullptr;
      };
      take(c.global_init, "curl_global_init");
      take(c.easy_init, "curl_easy_init");
      take(c.easy_cleanup, "curl_easy_cleanup");
      take(c.easy_reset, "curl_easy_reset");
      take(c.easy_setopt, "curl_easy_setopt");
      take(c.easy_perform, "curl_easy_perform");
      take(c.easy_getinfo, "curl_easy_getinfo");
      take(c.slist_append, "curl_slist_append");
      take(c.slist_free_all, "curl_slist_free_all");
      // global_init is called only once every symbol has been found; before that its pointer may
      // be null.
      if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
      return c;
    }();
    return curl ? &*curl : nullptr;
  }
};

class CurlTransport final : public LeaderboardTransport {
 public:
  explicit CurlTransport(const Curl& curl) : c_(curl), curl_(c_.easy_init()) {}
  ~CurlTransport() override {
    if (curl_) c_.easy_cleanup(curl_);
  }

  HttpReply get(const std::string& url) override { return exchange(url, nullptr); }
  // The flag is never cleared, which is why exchanges started later end too.
  void cancel() override { cancelled_ = true; }
  HttpReply postJson(const std::string& url, const std::string& body) override {
    return exchange(url, &body);
  }

 private:
  HttpReply exchange(const std::string& url, const std::string* body) {
    if (!curl_) return {};
    // Clears the previous exchange's options, so a GET after a POST does not inherit its body or
    // headers; open connections are kept for reuse.
    c_.easy_reset(curl_);
    HttpReply reply;
    c_.easy_setopt(curl_, CURLOPT_URL, url.c_str());
    c_.easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which matters because exchanges run off
    // the main thread.
    c_.easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    c_.easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 5L);
    c_.easy_setopt(curl_, CURLOPT_TIMEOUT, 15L);
    c_.easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    c_.easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
    // Progress calls are off by default; without this line abortWhenCancelled would never run.
    c_.easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    c_.easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
    c_.easy_setopt(curl_, CURLOPT_XFERINFODATA, &cancelled_);
    curl_slist* headers = nullptr;
    if (body) {
      headers = c_.slist_append(headers, "Content-Type: application/json");
      c_.easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
      // libcurl does not copy the body, so it must stay alive until easy_perform returns. Setting
      // it also turns the request into a POST.
      c_.easy_setopt(curl_, CURLOPT_POSTFIELDS, body->c_str());
      c_.easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    // CURLE_OK means an answer came, whatever its status: a 404 or 500 is reported as such.
    if (c_.easy_perform(curl_) == CURLE_OK) {
      long status = 0;
      c_.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
      reply.status = static_cast<int>(status);
    } else {
      // Discards any part of the body that arrived before the failure.
      reply = {};
    }
    // The list had to last through the transfer; for a GET it is null, which libcurl accepts.
    c_.slist_free_all(headers);
    return reply;
  }

  static int abortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
  }

  const Curl& c_;
  CURL* curl_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace

std::unique_ptr<LeaderboardTransport> makeCurlTransport() {
  const Curl* curl = Curl::open();
  if (!curl) return nullptr;
  return std::make_unique<CurlTransport>(*curl);
}

}  // namespace ro::bridge
