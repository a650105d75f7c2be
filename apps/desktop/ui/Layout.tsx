// The frame of every signed-in screen: the side bar with what the user may open, and the main
// column with the close bar above the routed screen. It also runs the assistant bridge.
import { useEffect, useRef, type ReactNode } from "react";
import { NavLink, Outlet, useLocation } from "react-router";
import { House, LogOut, Settings, type LucideIcon } from "lucide-react";
import { version } from "../../../package.json";
import markUrl from "./assets/mark.svg";
import { AssistantIndicator } from "./assistant/AssistantIndicator";
import { BexioImportIndicator } from "./bexio/BexioImportIndicator";
import { useAssistantBridge } from "./assistant/useAssistantBridge";
import { logoDataUrl, useLogo } from "./core/logo";
import { sessionStore, useMe } from "./core/session";
import { useText } from "./i18n";
import { CloseBar } from "./CloseBar";
import { canUseModule, moduleTable } from "./modules";
import { settingsPath } from "./screenPaths/settings";
import { logout } from "./sessionActions";

const linkClass = ({ isActive }: { isActive: boolean }) =>
  `relative flex items-center gap-2 rounded px-3 py-1.5 ${
    isActive
      ? "bg-white font-medium text-midnight before:absolute before:inset-y-0 before:left-0 before:w-[3px] before:bg-crimson"
      : "hover:bg-white/50"
  }`;

function SideLink({
  to,
  icon: Icon,
  end,
  children,
}: {
  to: string;
  icon: LucideIcon;
  end?: boolean;
  children: ReactNode;
}) {
  return (
    <NavLink to={to} end={end} className={linkClass}>
      <Icon size={16} aria-hidden />
      {children}
    </NavLink>
  );
}

function CompanyMark() {
  const me = useMe();
  const logo = useLogo();
  const name = me?.tenant.name ?? "";
  if (logo)
    return <img src={logoDataUrl(logo)} alt={name} title={name} className="max-h-32 object-contain object-left" />;
  return <p className="font-bold text-midnight">{name}</p>;
}

function SideBar() {
  const t = useText();
  const me = useMe();
  return (
    <nav className="flex w-56 shrink-0 flex-col gap-1 border-r border-slate-300 bg-sand p-3" data-testid="side-bar">
      <div className="mb-3 px-1">
        <CompanyMark />
      </div>
      <SideLink to="/" icon={House} end>
        {t("layout.home")}
      </SideLink>
      {moduleTable
        .filter((module) => canUseModule(me, module.id))
        .map((module) => (
          <SideLink key={module.id} to={module.homeRoute} icon={module.icon}>
            {t(module.labelKey)}
          </SideLink>
        ))}
      <div className="flex-1" />
      <BexioImportIndicator />
      <AssistantIndicator />
      <SideLink to={settingsPath()} icon={Settings}>
        {t("layout.settings")}
      </SideLink>
      <LogoutButton />
      <div className="mt-3 flex items-center gap-2 px-1 text-slate-500">
        <img src={markUrl} alt="" width={20} height={20} />
        <span className="text-lg font-semibold lowercase" data-testid="product-name">
          Vantorix
        </span>
        <span className="text-xs" title={t("layout.version", { version })}>
          {version}
        </span>
      </div>
    </nav>
  );
}

/** "Log out": busy from the click on, since running work and lock releases may take seconds. */
function LogoutButton() {
  const t = useText();
  const leaving = sessionStore((state) => state.leaving === true);
  return (
    <button
      type="button"
      onClick={() => void logout()}
      disabled={leaving}
      className="flex items-center gap-2 rounded px-3 py-1.5 text-left hover:bg-white/50 disabled:opacity-50 disabled:hover:bg-transparent"
    >
      <LogOut size={16} aria-hidden />
      {leaving ? t("layout.loggingOut") : t("layout.logout")}
    </button>
  );
}

export function Layout() {
  const { pathname } = useLocation();
  const scroller = useRef<HTMLDivElement>(null);
  const shownPath = useRef(pathname);
  useAssistantBridge();
  useEffect(() => {
    // A new screen starts at the top. The first one is there already, and scrolling would make
    // the frame's first draw lay out the page once more.
    if (shownPath.current === pathname) return;
    shownPath.current = pathname;
    scroller.current?.scrollTo(0, 0);
  }, [pathname]);
  return (
    <div className="flex h-full">
      <SideBar />
      <div className="flex min-w-0 flex-1 flex-col">
        <CloseBar />
        {/* What the screens place (a visually hidden input, a list under its field) is placed
            inside the column and scrolls with it, never beside it, where it would stretch the frame. */}
        <div ref={scroller} className="relative flex-1 overflow-auto" data-testid="main-column">
          <Outlet />
        </div>
      </div>
    </div>
  );
}
