import markUrl from "./assets/mark.svg";

/** The application's top component; the frame and its routes grow here. */
export function App() {
  return (
    <main className="flex h-full items-center justify-center gap-3 bg-slate-50 text-slate-800">
      <img src={markUrl} alt="" width={40} height={40} />
      <h1 className="text-2xl font-semibold" data-testid="product-name">Vantorix</h1>
    </main>
  );
}
