// Accessibility through AT-SPI: listeners for window activation and focus,
// served by iterating GLib's default context, and the properties of an
// accessible object read from its interfaces.
#include <atspi/atspi.h>

#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/accessibility.h"

namespace tamiral {

namespace {

// One row of the role table: an AT-SPI role, the code reported as roleCode and the text reported
// as roleText. Several roles share one code and text.
struct RoleName {
  AtspiRole role;
  uint32_t code;
  const char* text;
};

// AT-SPI roles as the original platform's role numbers and their Portuguese
// names. Roles not listed read as a client area.
constexpr RoleName kRoles[] = {
    {ATSPI_ROLE_TITLE_BAR, 1, "barra de título"},
    {ATSPI_ROLE_MENU_BAR, 2, "barra de menus"},
    {ATSPI_ROLE_SCROLL_BAR, 3, "barra de rolagem"},
    {ATSPI_ROLE_ALERT, 8, "alerta"},
    {ATSPI_ROLE_FRAME, 9, "janela"},
    {ATSPI_ROLE_WINDOW, 9, "janela"},
    {ATSPI_ROLE_MENU, 11, "menu pop-up"},
    {ATSPI_ROLE_MENU_ITEM, 12, "item de menu"},
    {ATSPI_ROLE_CHECK_MENU_ITEM, 12, "item de menu"},
    {ATSPI_ROLE_RADIO_MENU_ITEM, 12, "item de menu"},
    {ATSPI_ROLE_TOOL_TIP, 13, "dica de ferramenta"},
    {ATSPI_ROLE_APPLICATION, 14, "aplicativo"},
    {ATSPI_ROLE_DOCUMENT_FRAME, 15, "documento"},
    {ATSPI_ROLE_DOCUMENT_TEXT, 15, "documento"},
    {ATSPI_ROLE_DOCUMENT_WEB, 15, "documento"},
    {ATSPI_ROLE_PANEL, 16, "painel"},
    {ATSPI_ROLE_SCROLL_PANE, 16, "painel"},
    {ATSPI_ROLE_SPLIT_PANE, 16, "painel"},
    {ATSPI_ROLE_DIALOG, 18, "caixa de diálogo"},
    {ATSPI_ROLE_FILE_CHOOSER, 18, "caixa de diálogo"},
    {ATSPI_ROLE_GROUPING, 20, "agrupamento"},
    {ATSPI_ROLE_SEPARATOR, 21, "separador"},
    {ATSPI_ROLE_TOOL_BAR, 22, "barra de ferramentas"},
    {ATSPI_ROLE_STATUS_BAR, 23, "barra de status"},
    {ATSPI_ROLE_TABLE, 24, "tabela"},
    {ATSPI_ROLE_TREE_TABLE, 24, "tabela"},
    {ATSPI_ROLE_COLUMN_HEADER, 25, "cabeçalho de coluna"},
    {ATSPI_ROLE_ROW_HEADER, 26, "cabeçalho de linha"},
    {ATSPI_ROLE_TABLE_ROW, 28, "linha"},
    {ATSPI_ROLE_TABLE_CELL, 29, "célula"},
    {ATSPI_ROLE_LINK, 30, "link"},
    {ATSPI_ROLE_LIST, 33, "lista"},
    {ATSPI_ROLE_LIST_BOX, 33, "lista"},
    {ATSPI_ROLE_LIST_ITEM, 34, "item de lista"},
    {ATSPI_ROLE_TREE, 35, "estrutura de tópicos"},
    {ATSPI_ROLE_TREE_ITEM, 36, "item de estrutura de tópicos"},
    {ATSPI_ROLE_PAGE_TAB, 37, "guia de página"},
    {ATSPI_ROLE_IMAGE, 40, "gráfico"},
    {ATSPI_ROLE_ICON, 40, "gráfico"},
    {ATSPI_ROLE_LABEL, 41, "texto estático"},
    {ATSPI_ROLE_STATIC, 41, "texto estático"},
    {ATSPI_ROLE_TEXT, 42, "texto editável"},
    {ATSPI_ROLE_ENTRY, 42, "texto editável"},
    {ATSPI_ROLE_PASSWORD_TEXT, 42, "texto editável"},
    {ATSPI_ROLE_PARAGRAPH, 42, "texto editável"},
    {ATSPI_ROLE_PUSH_BUTTON, 43, "botão de pressão"},
    {ATSPI_ROLE_TOGGLE_BUTTON, 43, "botão de pressão"},
    {ATSPI_ROLE_CHECK_BOX, 44, "caixa de seleção"},
    {ATSPI_ROLE_RADIO_BUTTON, 45, "botão de opção"},
    {ATSPI_ROLE_COMBO_BOX, 46, "caixa de combinação"},
    {ATSPI_ROLE_PROGRESS_BAR, 48, "barra de progresso"},
    {ATSPI_ROLE_DIAL, 49, "mostrador"},
    {ATSPI_ROLE_SLIDER, 51, "controle deslizante"},
    {ATSPI_ROLE_SPIN_BUTTON, 52, "botão de rotação"},
    {ATSPI_ROLE_ANIMATION, 54, "animação"},
    {ATSPI_ROLE_PAGE_TAB_LIST, 60, "lista de guias de página"},
};
// Returned by roleName for any role absent from kRoles, which includes ATSPI_ROLE_UNKNOWN itself,
// since it has no row.
constexpr RoleName kOtherRole = {ATSPI_ROLE_UNKNOWN, 10, "cliente"};

// Linear search in table order, so the first matching row wins. The reference points into static
// storage and stays valid.
const RoleName& roleName(AtspiRole role) {
  for (const RoleName& name : kRoles)
    if (name.role == role) return name;
  return kOtherRole;
}

// Objects of recent events; older ones are let go.
constexpr size_t kKeptObjects = 128;
// The focus search stops after this many objects.
constexpr int kSearchLimit = 5000;

// Takes ownership of a GLib-allocated string: null becomes empty, the text is copied, then freed
// with g_free. Only strings the caller owns may be passed.
std::string takeText(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

// Holds a connection made on first need, one event listener, and a bounded queue of referenced
// event sources. Events reach the callback only while serve() iterates GLib's default context, and
// eventObject later turns the numbers handed to that callback back into properties.
class AtspiAccessibility : public Accessibility {
 public:
  // Listening stops first so no callback can add objects during cleanup; then the reference held
  // for each remembered object is dropped.
  ~AtspiAccessibility() override {
    stopEvents();
    for (auto& [number, object] : kept_) g_object_unref(object);
  }

  // The callback is replaced even when a listener exists, so a second call redirects events
  // without registering twice. If the connection fails, the callback is stored but no listener is
  // made.
  void startEvents(EventCallback onEvent) override {
    onEvent_ = std::move(onEvent);
    if (listener_ || !connect()) return;
    listener_ = atspi_event_listener_new(&AtspiAccessibility::onAtspiEvent, this, nullptr);
    atspi_event_listener_register(listener_, "window:activate", nullptr);
    // "focus:" is the same event under another name; registering both
    // would double every focus change.
    atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
  }

  // Deregisters the same two event types that startEvents registers, then releases the listener
  // and the callback. Without a listener it does nothing.
  void stopEvents() override {
    if (!listener_) return;
    atspi_event_listener_deregister(listener_, "window:activate", nullptr);
    atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
    g_object_unref(listener_);
    listener_ = nullptr;
    onEvent_ = nullptr;
  }

  // Dispatches pending events without blocking, at most 1000 per call so a flood of events cannot
  // hold the caller; the loop ends once an iteration dispatches nothing.
  void serve() override {
    if (!connected_) return;
    for (int turns = 0; turns < 1000 && g_main_context_iteration(nullptr, FALSE); ++turns) {
    }
  }

  // Only the numbers of the last kKeptObjects events are still held; older ones give nullopt.
  std::optional<AccessibleProperties> eventObject(uint32_t number) override {
    for (auto& [kept, object] : kept_)
      if (kept == number) return propertiesOf(object);
    return std::nullopt;
  }

  // deepestAt returns a reference of our own; the properties are read before it is dropped.
  std::optional<AccessibleProperties> objectAt(int x, int y) override {
    if (!connect()) return std::nullopt;
    AtspiAccessible* found = deepestAt(x, y);
    if (!found) return std::nullopt;
    AccessibleProperties properties = propertiesOf(found);
    g_object_unref(found);
    return properties;
  }

  // One budget is shared by the whole recursion, so at most kSearchLimit objects are visited in
  // total, not per branch.
  std::optional<std::string> focusedText() override {
    if (!connect()) return std::nullopt;
    int budget = kSearchLimit;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* focused = findFocused(desktop, budget);
    g_object_unref(desktop);
    if (!focused) return std::nullopt;
    std::string text = textOrName(focused);
    g_object_unref(focused);
    return text;
  }

 private:
  // A failed atspi_init leaves connected_ false, so the next call tries again.
  bool connect() {
    if (!connected_) connected_ = atspi_init() >= 0;
    return connected_;
  }

  // data is the this pointer given to atspi_event_listener_new. The event is freed here whether or
  // not it is reported.
  static void onAtspiEvent(AtspiEvent* event, void* data) {
    auto* self = static_cast<AtspiAccessibility*>(data);
    bool focus = g_str_has_prefix(event->type, "object:state-changed:focused");
    // A focus change reports the object that lost the focus too.
    if (self->onEvent_ && event->source && !(focus && event->detail1 == 0)) {
      uint32_t number = self->keep(event->source);
      self->onEvent_(focus ? AccessibleEventKind::kFocus : AccessibleEventKind::kForeground, number);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  // Numbers start at 1 and rise by one per event; the object takes its own reference so it
  // outlives the event. Once the queue passes kKeptObjects the oldest entry is released: the 129th
  // event drops number 1.
  uint32_t keep(AtspiAccessible* object) {
    kept_.emplace_back(++lastNumber_, static_cast<AtspiAccessible*>(g_object_ref(object)));
    if (kept_.size() > kKeptObjects) {
      g_object_unref(kept_.front().second);
      kept_.pop_front();
    }
    return lastNumber_;
  }

  // An invalid role gives default properties. Otherwise each interface is optional and a missing
  // one leaves its fields at their defaults; extents are in screen coordinates.
  static AccessibleProperties propertiesOf(AtspiAccessible* object) {
    AccessibleProperties properties;
    AtspiRole role = atspi_accessible_get_role(object, nullptr);
    if (role == ATSPI_ROLE_INVALID) return properties;
    const RoleName& name = roleName(role);
    properties.roleCode = name.code;
    properties.roleText = name.text;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
      if (AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        properties.left = box->x;
        properties.top = box->y;
        properties.width = box->width;
        properties.height = box->height;
        g_free(box);
      }
      g_object_unref(component);
    }
    properties.name = takeText(atspi_accessible_get_name(object, nullptr));
    if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
      properties.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
      // Not sensitive counts as unavailable.
      properties.unavailable = !atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
      g_object_unref(states);
    }
    properties.value = valueOf(object);
    return properties;
  }

  // A number for objects with a value (sliders, spin buttons), the text of
  // a text object, else nothing.
  static std::string valueOf(AtspiAccessible* object) {
    // A value interface wins: an object with both a value and text reports its number.
    if (AtspiValue* value = atspi_accessible_get_value_iface(object)) {
      double current = atspi_value_get_current_value(value, nullptr);
      g_object_unref(value);
      char buffer[64];
      // g_ascii_formatd writes a dot as decimal separator whatever the locale; %g turns 50.0 into
      // 50 and 0.25 into 0.25.
      g_ascii_formatd(buffer, sizeof buffer, "%g", current);
      return buffer;
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
      std::string content = takeText(atspi_text_get_text(text, 0, -1, nullptr));
      g_object_unref(text);
      return content;
    }
    return {};
  }

  // Unlike valueOf, text content is preferred and the name is the fallback; an object with a text
  // interface but empty text gives empty text, not its name.
  static std::string textOrName(AtspiAccessible* object) {
    if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
      std::string content = takeText(atspi_text_get_text(text, 0, -1, nullptr));
      g_object_unref(text);
      return content;
    }
    return takeText(atspi_accessible_get_name(object, nullptr));
  }

  // An object without a component interface never contains the point.
  static bool contains(AtspiAccessible* object, int x, int y) {
    AtspiComponent* component = atspi_accessible_get_component_iface(object);
    if (!component) return false;
    bool inside = atspi_component_contains(component, x, y, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    return inside;
  }

  // The top-level window holding the point, then down through the child at
  // the point (each answer names only a direct child) to the innermost.
  static AtspiAccessible* deepestAt(int x, int y) {
    // The first phase walks applications, then their windows, in order; the first window
    // containing the point keeps its reference and ends both loops.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    int applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (int a = 0; a < applications && !found; ++a) {
      AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, a, nullptr);
      if (!application) continue;
      int windows = atspi_accessible_get_child_count(application, nullptr);
      for (int w = 0; w < windows && !found; ++w) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(application, w, nullptr);
        if (window && contains(window, x, y))
          found = window;
        else if (window)
          g_object_unref(window);
      }
      g_object_unref(application);
    }
    g_object_unref(desktop);
    // The second phase descends one direct child at a time. It stops when there is no component,
    // no child at the point, or the child is the object itself, which would loop forever. Each
    // step swaps references so only the returned object stays held, and the caller must release
    // it.
    while (found) {
      AtspiComponent* component = atspi_accessible_get_component_iface(found);
      if (!component) break;
      AtspiAccessible* child = atspi_component_get_accessible_at_point(component, x, y, ATSPI_COORD_TYPE_SCREEN, nullptr);
      g_object_unref(component);
      if (!child || child == found) {
        if (child) g_object_unref(child);
        break;
      }
      g_object_unref(found);
      found = child;
    }
    return found;
  }

  // Depth first through showing objects, for the one with the focus.
  static AtspiAccessible* findFocused(AtspiAccessible* object, int& budget) {
    // The budget drops on every visit, found or not; once it is negative this subtree is
    // abandoned.
    if (--budget < 0) return nullptr;
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    // An unreadable state set counts as showing, and so do applications and the desktop frame,
    // which often lack SHOWING but must be entered to reach their windows.
    bool showing = !states || atspi_state_set_contains(states, ATSPI_STATE_SHOWING) ||
                   atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_APPLICATION ||
                   atspi_accessible_get_role(object, nullptr) == ATSPI_ROLE_DESKTOP_FRAME;
    if (states) g_object_unref(states);
    // The caller receives its own reference and must release it.
    if (focused) return static_cast<AtspiAccessible*>(g_object_ref(object));
    if (!showing) return nullptr;
    int children = atspi_accessible_get_child_count(object, nullptr);
    // Siblings stop once the budget is spent inside an earlier child.
    for (int i = 0; i < children && budget > 0; ++i) {
      AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
      if (!child) continue;
      AtspiAccessible* found = findFocused(child, budget);
      g_object_unref(child);
      if (found) return found;
    }
    return nullptr;
  }

  bool connected_ = false;
  AtspiEventListener* listener_ = nullptr;
  EventCallback onEvent_;
  std::deque<std::pair<uint32_t, AtspiAccessible*>> kept_;
  uint32_t lastNumber_ = 0;
};

}  // namespace

// Without a DISPLAY value, NoAccessibility is returned and AT-SPI is never tried.
std::unique_ptr<Accessibility> makeSystemAccessibility() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return std::make_unique<NoAccessibility>();
  return std::make_unique<AtspiAccessibility>();
}

}  // namespace tamiral
