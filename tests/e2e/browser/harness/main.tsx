// Probes of the core, chosen by the page's query: `probe` and `path`.
//   record: reads a record, edits its name and saves it with the revision it read
//   list:   reads a list and shows each record's name; `next` offers a switch to another path
//   request: one GET and the text of its outcome
//   date:    the shared date field and the stored value it reports
//   logo:    the logo of the company converted to a PNG, with its size
//   users:   two screens naming the same users, and a forced reload as after a rights change
//   draft:   a contact form with kept drafts and its edit lock (forms.tsx)
//   pdf:     the PDF viewer's library on first use, with its data files (pdf.tsx)
//   accountPicker: the account picker over a small chart (accountPicker.tsx)
//   upload:  a supporting file put into the file store and attached to an entry (upload.tsx)
//   viewer:  the attachment viewer on a stored file (viewer.tsx)
//   entryPicker: the entry picker over the journal, `q` its initial query (entryPicker.tsx)
//   bankReading: the camt.053 and ZIP reader as window.bankReading (bankReading.tsx)
//   workbookReading: the .xlsx reader as window.workbookReading (workbookReading.tsx)
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import "./harness.css";
import { ContactDraftProbe } from "./forms";
import { PdfProbe } from "./pdf";
import { AccountPickerProbe } from "./accountPicker";
import { UploadProbe } from "./upload";
import { ViewerProbe } from "./viewer";
import { EntryPickerProbe } from "./entryPicker";
import { BankReadingProbe } from "./bankReading";
import { WorkbookReadingProbe } from "./workbookReading";
import { applyTenantLanguage } from "../../../../apps/desktop/ui/i18n";
import { apiRequest } from "../../../../apps/desktop/ui/core/api";
import { DateInput } from "../../../../apps/desktop/ui/core/DateInput";
import { ErrorNotice } from "../../../../apps/desktop/ui/core/ErrorNotice";
import { loadLogo, logoStore } from "../../../../apps/desktop/ui/core/logo";
import { logoToPng, pngSize } from "../../../../apps/desktop/ui/core/logoFile";
import { loadUsers, useUsers } from "../../../../apps/desktop/ui/core/users";
import { errorText } from "../../../../apps/desktop/ui/core/errorText";
import { sessionStore } from "../../../../apps/desktop/ui/core/session";
import { useApiGet } from "../../../../apps/desktop/ui/core/useApiGet";
import { mePath } from "../../../../apps/desktop/ui/records/paths";
import type { Me } from "../../../../apps/desktop/ui/records/types";

const query = new URLSearchParams(location.search);
const path = query.get("path") ?? "/core/me";

interface Named {
  id: string;
  name?: string;
  revision: number;
}

function RecordProbe() {
  const { data, error, reload } = useApiGet<Named>(path);
  const [name, setName] = useState("");
  const [readRevision, setReadRevision] = useState<number>();
  const [saveError, setSaveError] = useState<unknown>();
  const [saved, setSaved] = useState(false);

  // Each newly loaded revision starts the form anew from the record.
  useEffect(() => {
    if (!data) return;
    setName(data.name ?? "");
    setReadRevision(data.revision);
    setSaveError(undefined);
  }, [data]);

  if (error) return <ErrorNotice error={error} />;
  if (!data) return <p>loading</p>;
  const save = () => {
    setSaved(false);
    apiRequest("PUT", path, { name, revision: readRevision }).then(
      () => setSaved(true),
      (failure: unknown) => setSaveError(failure),
    );
  };
  return (
    <form onSubmit={(event) => (event.preventDefault(), save())}>
      <p data-testid="revision">{data.revision}</p>
      <input aria-label="name" value={name} onChange={(event) => setName(event.target.value)} />
      <button type="submit">save</button>
      {saved && <p data-testid="saved">saved</p>}
      {saveError !== undefined && <ErrorNotice error={saveError} onReload={reload} />}
    </form>
  );
}

function ListProbe() {
  const [shownPath, setShownPath] = useState(path);
  const { data, error, loading } = useApiGet<Named[]>(shownPath);
  const next = query.get("next");
  return (
    <div>
      {next && (
        <button type="button" onClick={() => setShownPath(next)}>
          switch
        </button>
      )}
      {loading && <p data-testid="loading">loading</p>}
      {error !== undefined && <ErrorNotice error={error} />}
      {data && (
        <ul data-testid="list">
          {data.map((item) => (
            <li key={item.id}>{item.name}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

// Started once, outside React, so that the log holds exactly the requests of one call.
const requestOutcome =
  query.get("probe") === "request"
    ? () =>
        apiRequest("GET", path).then(
          () => "fulfilled",
          (failure: unknown) => errorText(failure),
        )
    : undefined;
let pendingOutcome: Promise<string> | undefined;

function RequestProbe() {
  const [outcome, setOutcome] = useState<string>();
  useEffect(() => {
    pendingOutcome ??= requestOutcome?.();
    void pendingOutcome?.then(setOutcome);
  }, []);
  return <p data-testid="outcome">{outcome ?? "waiting"}</p>;
}

function DateProbe() {
  const [value, setValue] = useState(query.get("value") ?? "");
  return (
    <div>
      <DateInput aria-label="date" value={value} onChange={setValue} className="border border-slate-300" />
      <p data-testid="stored">{value === "" ? "(blank)" : value}</p>
    </div>
  );
}

function LogoProbe() {
  const [shown, setShown] = useState("waiting");
  useEffect(() => {
    void loadLogo().then(async () => {
      const logo = logoStore.getState().logo;
      if (!logo) return setShown("no logo");
      const { png, width, height } = await logoToPng(logo);
      const decoded = pngSize(png);
      setShown(`${width}x${height} png ${decoded?.width}x${decoded?.height}`);
    });
  }, []);
  return <p data-testid="logo">{shown}</p>;
}

function UserNames({ testId }: { testId: string }) {
  const { users, nameOf } = useUsers();
  return <p data-testid={testId}>{users ? users.map((user) => nameOf(user.userId)).join(", ") : "loading"}</p>;
}

function UsersProbe() {
  return (
    <div>
      <UserNames testId="first" />
      <UserNames testId="second" />
      <button type="button" onClick={() => void loadUsers(true)}>
        reload users
      </button>
    </div>
  );
}

const probes = {
  record: RecordProbe,
  list: ListProbe,
  request: RequestProbe,
  date: DateProbe,
  logo: LogoProbe,
  users: UsersProbe,
  draft: ContactDraftProbe,
  pdf: PdfProbe,
  accountPicker: AccountPickerProbe,
  upload: UploadProbe,
  viewer: ViewerProbe,
  entryPicker: EntryPickerProbe,
  bankReading: BankReadingProbe,
  workbookReading: WorkbookReadingProbe,
};
const Probe = probes[(query.get("probe") ?? "request") as keyof typeof probes] ?? RequestProbe;

// As the frame does at start: the signed-in user fills the session store.
async function start() {
  if (query.get("signIn") !== "no") {
    const me = await apiRequest<Me>("GET", mePath());
    sessionStore.setState({ status: "ready", me });
    applyTenantLanguage(me.tenant.defaultLanguage);
  }
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <main className="p-4" data-testid="probe">
        <Probe />
      </main>
    </StrictMode>,
  );
}

void start();
