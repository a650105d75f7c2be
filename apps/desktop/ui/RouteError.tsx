// What replaces a screen that failed or does not exist; the side bar stays usable around it.
import { isRouteErrorResponse, Link, useLocation, useRouteError } from "react-router";
import { useText } from "./i18n";

function describe(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (isRouteErrorResponse(error)) return `${error.status} ${error.statusText}`;
  return String(error);
}

export function RouteError({ notFound = false }: { notFound?: boolean }) {
  const t = useText();
  const error = useRouteError();
  const { pathname } = useLocation();
  const missing = notFound || (isRouteErrorResponse(error) && error.status === 404);
  return (
    <div className="space-y-3 p-6" data-testid="route-error">
      <h1 className="text-xl font-semibold text-midnight">
        {t(missing ? "common.routeError.notFound" : "common.routeError.title")}
      </h1>
      <p className="text-sm text-slate-600">{t("common.routeError.help")}</p>
      <pre className="overflow-auto rounded bg-slate-100 p-3 text-sm whitespace-pre-wrap">
        {missing ? pathname : describe(error)}
      </pre>
      <Link to="/" className="text-slateblue hover:underline">
        {t("common.routeError.home")}
      </Link>
    </div>
  );
}
