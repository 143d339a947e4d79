#pragma once

// The controller's areas by name, and the four that are objects of their own, for code
// that names an area without reading the controller's whole header: the areas' shared
// context and the screens' states.

namespace quorvex {

class QuorvexController;
class CallState;
class AdminArea;
class LiveOpsArea;
class BillingArea;
class AiArea;

// In the controller's order. Core to Realtime and Directory notify through the root's own
// signals (`sessionChanged` ...); Admin, LiveOps, Billing and Ai are the objects
// `controller.admin`, `controller.liveOps`, `controller.billing` and `controller.ai`,
// each with its `changed` signal; the calls area's fields notify through `controller.call`.
enum class ControllerArea {
    Core, Startup, Session, Security, Lock, Sip, Calls, CallOps, Network, Dialling, Realtime,
    Admin, LiveOps, Directory, Billing, Ai
};

// The billing area's groups, each with its own signal (`BillingArea::tenantsChanged` ...),
// followed by what shows one group only: the tenants with their ledger, the plan, the rates
// with the wallet balance, the voicemail and the CRM contacts. The area's `changed` fires
// after any of them.
enum class BillingPart { Tenants, Plan, Rates, Voicemail, Contacts };

} // namespace quorvex
