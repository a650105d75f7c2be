// Shown while a close request is held: the user decides whether unfinished work may go.
import { Link } from "react-router";
import { useText } from "./i18n";
import { closeAnyway, closeStore, keepOpen } from "./core/close";
import { DRAFTS_CLOSE_QUESTION, draftStore, keptPlaces } from "./core/drafts";

export function CloseBar() {
  const t = useText();
  const reason = closeStore((state) => state.reason);
  const drafts = draftStore((state) => state.drafts);
  if (!reason) return null;
  // Which forms hold the kept changes, each a link there: nobody has to search for them.
  const places = reason === DRAFTS_CLOSE_QUESTION ? keptPlaces(drafts) : [];
  return (
    <div
      role="alertdialog"
      aria-label={t(reason)}
      className="flex items-center gap-3 border-b border-amber-300 bg-amber-100 px-4 py-2 text-amber-950"
    >
      <span className="flex-1">
        {t(reason)}
        {places.length > 0 && (
          <ul className="mt-1 flex flex-wrap gap-x-4 gap-y-1" data-testid="kept-forms">
            {places.map((place) => (
              <li key={place.path}>
                <Link to={place.path} onClick={keepOpen} className="font-medium underline hover:text-amber-800">
                  {place.title}
                </Link>
              </li>
            ))}
          </ul>
        )}
      </span>
      <button
        type="button"
        onClick={() => void closeAnyway()}
        className="rounded border border-amber-700 px-3 py-1 hover:bg-amber-200"
      >
        {t("common.closeAnyway")}
      </button>
      <button type="button" onClick={keepOpen} className="rounded bg-midnight px-3 py-1 text-white hover:bg-slateblue">
        {t("common.keepOpen")}
      </button>
    </div>
  );
}
