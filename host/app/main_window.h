#pragma once
// The program's one window: a GTK window whose whole client area is a WebKit web view showing the
// packed interface under the private scheme, with the bridge to the core and the open-URL service.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/key_value_store.h"
#include "host/app/core_runtime.h"
#include "host/app/logic_gate.h"
#include "host/app/window_place.h"
#include "host/resources/asset_server.h"

namespace quorvel::host {

inline constexpr const char* kPrivateScheme = "qvgui";
// The page's fixed origin and start document.
inline constexpr const char* kPageOrigin = "qvgui://app";
inline constexpr const char* kStartAddress = "qvgui://app/index.html";
inline constexpr const char* kApplicationId = "org.quorvel.Gui";

struct WindowPorts {
  LogicGate& gate;
  // The data folder's store, where the window keeps its size and position between runs.
  core::KeyValueStore& storage;
  const AssetServer& files;
  core::Resources& resources;
  std::string key;
  // Environment variables this program set for its own web view, which the browser it opens for a link
  // must not inherit.
  std::vector<std::string> ownVariables = {};
};

class MainWindow {
 public:
  // Creates the window (not shown yet) and its web view.
  explicit MainWindow(WindowPorts ports);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  GtkWindow* window() const { return window_; }
  // Connects the page to the core and loads the start document.
  void show(CoreRuntime& runtime);
  // The colour shown before the page has drawn (the theme's background), so that starting in the dark
  // theme does not flash white. A CSS colour such as "#12141a".
  void setPageBackground(const char* colour);
  // Called when the user closes the window, before it goes.
  void onClose(std::function<void()> handler) { onClose_ = std::move(handler); }
  // Called once the window is gone.
  void onDestroyed(std::function<void()> handler) { onDestroyed_ = std::move(handler); }

  struct Callbacks;

 private:
  void send(const std::string& message);
  // A new session for the document being loaded; the previous one ends.
  void openPage();
  // Opens at the remembered size and position, or the default, within the monitor's work area.
  void placeWindow();
  // Keeps the size and position (the last ones before a maximize) for the next run.
  void rememberPlace();

  WindowPorts ports_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  CoreRuntime* runtime_ = nullptr;
  CoreRuntime::PageId page_ = 0;
  WindowPlace place_;
  std::function<void()> onClose_;
  std::function<void()> onDestroyed_;
};

}  // namespace quorvel::host
