// The main area; the home page with its panels and canvas fills it.
export function HomePage() {
  return <main className="h-screen w-screen bg-gray-50" />;
}
